# SPDX-License-Identifier: GPL-3.0-or-later
'''A bluetoothd for the tests, as a python-dbusmock template.

Objects as bluetoothd has them: / (ObjectManager), /org/bluez (ProfileManager1), /org/bluez/hciN (Adapter1),
/org/bluez/hciN/dev_XX_XX_XX_XX_XX_XX (Device1), with the properties the suite reads. It uses dbusmock's object
machinery only, not its bluez5 template: that template's helpers changed between python3-dbusmock 0.28 (Debian 12)
and 0.34 (Debian 13), whose AddAdapter needs the template's own /org/bluez object, and they do nothing of what is
tested here anyway.

- RegisterProfile records who registered which UUID and refuses a second registration of a UUID with "UUID already
  registered" (NotPermitted), or AlreadyExists when the same program registers the same path again, as BlueZ 5.66
  does; a registration ends when its program leaves the bus. A clean stop (SIGTERM, FakeBluez::stop) sends Release
  to every registered profile first, as bluetoothd does; a crash (SIGKILL, FakeBluez::crash) sends none.
- ConnectProfile on a scanner whose link is up already answers plain success and hands nothing over, as 5.66 does.
- Device1.ConnectProfile judges adapter, device and UUID as bluetoothd does, makes a socketpair, hands one end to the
  registered profile's NewConnection and keeps the other as the scanner: the test takes it (TakeScannerEnd), or the
  fake relays it to a scanner-sim pseudo-terminal (SetScannerTty) or Unix socket (SetScannerSocket).
- ConnectProfile answers asynchronously, as bluetoothd does while it pages the scanner: the fake stays responsive to
  the tests meanwhile, and can answer late (SetConnectDelay). Every call is recorded with its start, its end and how
  it ended (ConnectAttempts).
- org.bluez.Mock methods set up adapters, devices, pairing, UUIDs, an out-of-reach scanner (also for a number of
  attempts only), a link that drops when a given frame passes, bluetoothd letting go of the profiles, and any error
  by name, for good or for a number of attempts, a stale link that only DisconnectProfile ends, and a
  DisconnectProfile that takes a while (answering InProgress to a second call meanwhile).

Tests never sleep on it: they wait for its name on the bus, for D-Bus replies and for signals.
'''

import os
import signal
import socket
import termios
import time
import tty

import dbus
import dbus.lowlevel
import dbus.service
from gi.repository import GLib

from dbusmock import mockobject

BUS_NAME = 'org.bluez'
MAIN_OBJ = '/'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MOCK_IFACE = 'org.bluez.Mock'
OBJECT_MANAGER_IFACE = 'org.freedesktop.DBus.ObjectManager'
ADAPTER_IFACE = 'org.bluez.Adapter1'
DEVICE_IFACE = 'org.bluez.Device1'
PROFILE_MANAGER_IFACE = 'org.bluez.ProfileManager1'
SPP_UUID = '00001101-0000-1000-8000-00805f9b34fb'

# uuid -> (sender, profile path); what each device does on ConnectProfile.
registrations = {}
behaviour = {}


def error(name, message):
    return dbus.exceptions.DBusException(message, name=name)


def device_path(adapter, address):
    return f'/org/bluez/{adapter}/dev_' + address.upper().replace(':', '_')


def find_device(address):
    for path, obj in mockobject.objects.items():
        props = obj.props.get(DEVICE_IFACE)
        if props and str(props['Address']).upper() == address.upper():
            return path, obj
    raise error('org.bluez.Mock.NoSuchDevice', f'no device {address}')


def set_props(obj, iface, changes):
    obj.UpdateProperties(iface, changes)


class ProfileManager(dbus.service.Object):
    '''bluez5's ProfileManager1 does nothing; this one keeps the registrations bluetoothd would keep.'''

    def __init__(self, connection, log):
        super().__init__(connection, '/org/bluez')
        # dbusmock's method look-up, which replaces dbus-python's for every object, looks here first.
        self.methods = {}
        self.interface = PROFILE_MANAGER_IFACE
        self.watches = {}
        self.log = log
        self.requests = 0

    @dbus.service.method(PROFILE_MANAGER_IFACE, in_signature='osa{sv}', out_signature='', sender_keyword='sender',
                         async_callbacks=('reply', 'fail'))
    def RegisterProfile(self, path, uuid, options, sender=None, reply=None, fail=None):
        self.log(f'RegisterProfile {path} {uuid} {dict(options)} from {sender}')
        self.requests += 1

        def answer():
            try:
                self.register(str(path), str(uuid), options, str(sender))
            except dbus.exceptions.DBusException as e:
                fail(e)
                return
            reply()

        # Answered late on demand (SetRegisterDelay), as a busy bluetoothd does; judged when answered.
        if behaviour.get('register-delay'):
            GLib.timeout_add(behaviour['register-delay'], lambda: answer() and False)
        else:
            answer()

    def register(self, path, uuid, options, sender):
        # btd_profile_find_uuid compares the UUID as sent (g_strcmp0): "spp" or an upper-case UUID is another one.
        forced = behaviour.get('register-error')
        if forced:
            raise error(*forced)
        if uuid in registrations:
            who, registered, _ = registrations[uuid]
            # register_profile in src/profile.c: the same sender and path is AlreadyExists, anybody else NotPermitted.
            if who == str(sender) and registered == str(path):
                raise error('org.bluez.Error.AlreadyExists', 'Already Exists')
            raise error('org.bluez.Error.NotPermitted', 'UUID already registered')
        registrations[uuid] = (str(sender), str(path), dict(options))
        if sender not in self.watches:
            self.watches[sender] = self.connection.watch_name_owner(
                sender, lambda owner, who=str(sender): owner or self.forget(who))

    @dbus.service.method(PROFILE_MANAGER_IFACE, in_signature='o', out_signature='', sender_keyword='sender')
    def UnregisterProfile(self, path, sender=None):
        self.log(f'UnregisterProfile {path} from {sender}')
        for uuid, (who, registered, _) in list(registrations.items()):
            if who == sender and registered == path:
                del registrations[uuid]
                return
        raise error('org.bluez.Error.DoesNotExist', 'Does Not Exist')

    def forget(self, sender):
        '''A program that leaves the bus gives its registrations up.'''
        for uuid, (who, _, _) in list(registrations.items()):
            if who == sender:
                del registrations[uuid]
        watch = self.watches.pop(sender, None)
        if watch:
            watch.cancel()


class Relay:
    '''Carries bytes between the fake's end of the link and a scanner-sim pseudo-terminal or socket.'''

    def __init__(self, link, other, on_end, cuts=None):
        self.fds = (link, other)
        self.on_end = on_end
        # Called with what the program sent; True ends the link instead of passing the bytes on.
        self.cuts = cuts
        self.sources = [GLib.io_add_watch(fd, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, self.carry)
                        for fd in self.fds]

    def carry(self, fd, _condition):
        to = self.fds[1] if fd == self.fds[0] else self.fds[0]
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b''
        if not data or (fd == self.fds[0] and self.cuts and self.cuts(data)):
            self.end()
            return False
        view = memoryview(data)
        while view:
            try:
                view = view[os.write(to, view):]
            except BlockingIOError:
                GLib.usleep(1000)
            except OSError:
                self.end()
                return False
        return True

    def end(self):
        for source in self.sources:
            GLib.source_remove(source)
        self.sources = []
        for fd in self.fds:
            try:
                os.close(fd)
            except OSError:
                pass
        self.fds = (-1, -1)
        self.on_end()


def open_tty(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    os.set_blocking(fd, False)
    return fd


def open_socket(path):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    return sock.detach()


def judge_connect(device, uuid, how):
    '''Raises what bluetoothd would answer ConnectProfile now; returns the registration to hand the link to.'''
    props = device.props[DEVICE_IFACE]
    adapter = mockobject.objects.get(str(props['Adapter']))
    if adapter is None or not adapter.props[ADAPTER_IFACE]['Powered']:
        raise error('org.bluez.Error.NotReady', 'Resource Not Ready')
    if how.get('error'):
        raise error(*how['error'])
    if how.get('error-for'):
        name, message, left = how['error-for']
        how['error-for'] = (name, message, left - 1) if left > 1 else None
        raise error(name, message)
    if how.get('out-of-reach'):
        raise error('org.bluez.Error.Failed', 'br-connection-page-timeout')
    if how.get('away-for', 0) > 0:
        how['away-for'] -= 1
        raise error('org.bluez.Error.Failed', 'br-connection-page-timeout')
    uuid = str(uuid).lower()
    if uuid not in [str(u).lower() for u in props['UUIDs']] or uuid not in registrations:
        raise error('org.bluez.Error.NotAvailable', 'br-connection-profile-unavailable')
    return registrations[uuid]


def connect_profile(device, uuid, reply, fail):
    '''Device1.ConnectProfile, answered asynchronously (see SetConnectDelay).'''
    # As dbusmock's own methods do, so that GetCalls and MethodCalled show it.
    device.log(f'ConnectProfile "{uuid}"')
    device.call_log.append((int(time.time()), 'ConnectProfile', [uuid]))
    device.MethodCalled('ConnectProfile', [uuid])
    address = str(device.props[DEVICE_IFACE]['Address']).upper()
    how = behaviour.setdefault(address, {})
    attempt = [time.monotonic(), -1.0, 'pending']
    how.setdefault('attempts', []).append(attempt)

    def done(outcome):
        attempt[1] = time.monotonic()
        attempt[2] = outcome

    def refuse(e):
        done(e.get_dbus_name())
        fail(e)

    def answer():
        # Judged when answered, not when asked: a late answer reflects what the test changed meanwhile.
        try:
            sender, path, _ = judge_connect(device, uuid, how)
        except dbus.exceptions.DBusException as e:
            refuse(e)
            return
        if how.get('link') is not None:
            # btd_service_connect gives -EALREADY for a service it counts as connected, and connect_profiles turns
            # that into a plain method return: no NewConnection follows.
            done('already-up')
            reply()
            return
        hand_over(device, how, sender, path, lambda: (done('connected'), reply()), refuse)

    if how.get('delay'):
        GLib.timeout_add(how['delay'], lambda: answer() and False)
    else:
        answer()


def hand_over(device, how, sender, path, connected, refuse):
    '''NewConnection with one end of a socketpair, without blocking: the program may call us meanwhile.'''
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    # For bench/bluetooth_bench: the time the link is handed over, on the wall clock both sides can read.
    device.log(f'NewConnection at {time.monotonic():.6f}')

    def taken():
        theirs.close()
        link = ours.detach()
        how['link'] = link
        watch_link(device, how, link)
        set_props(device, DEVICE_IFACE, {'Connected': dbus.Boolean(True)})
        connected()

    def rejected(e):
        theirs.close()
        ours.close()
        # What bluetoothd answers ConnectProfile when the profile's NewConnection refused or took too long.
        device.log(f'NewConnection refused: {e.get_dbus_name()}: {e.get_dbus_message()}')
        refuse(error('org.bluez.Error.Failed', 'br-connection-refused'))

    device.connection.call_async(sender, path, 'org.bluez.Profile1', 'NewConnection', 'oha{sv}',
                                 (dbus.ObjectPath(device.path), dbus.types.UnixFd(theirs.fileno()), {}),
                                 taken, rejected, timeout=10)


def watch_link(device, how, link):
    def ended():
        if how.get('link') == link:
            how['link'] = None
            how.pop('relay', None)
            set_props(device, DEVICE_IFACE, {'Connected': dbus.Boolean(False)})

    def cuts(data):
        frame = how.get('drop-on')
        if frame and frame in data:
            how['drop-on'] = None
            device.log(f'dropping the link on {frame.hex(" ").upper()}')
            return True
        return False

    if how.get('tty') or how.get('socket'):
        other = open_tty(how['tty']) if how.get('tty') else open_socket(how['socket'])
        os.set_blocking(link, False)
        how['relay'] = Relay(link, other, ended, cuts)
    else:
        # The test plays the scanner; a hang-up from the program shows as the end of the link.
        how['watch'] = GLib.io_add_watch(link, GLib.IO_HUP | GLib.IO_ERR, lambda *_: ended() and False)


def disconnect_profile(device, uuid, reply, fail):
    '''Device1.DisconnectProfile as disconnect_profile in src/device.c: a UUID the device has no service for is
    InvalidArguments, a second call while one is under way is InProgress, and a service not connected is a plain
    success. The fake connects SPP only. Answered asynchronously (see SetDisconnectDelay).'''
    device.log(f'DisconnectProfile "{uuid}"')
    device.call_log.append((int(time.time()), 'DisconnectProfile', [uuid]))
    device.MethodCalled('DisconnectProfile', [uuid])
    if str(uuid).lower() != SPP_UUID:
        fail(error('org.bluez.Error.InvalidArguments', 'Invalid arguments in method call'))
        return
    how = behaviour.setdefault(str(device.props[DEVICE_IFACE]['Address']).upper(), {})
    if how.get('disconnecting'):
        fail(error('org.bluez.Error.InProgress', 'In Progress'))
        return

    def finish():
        how['disconnecting'] = False
        drop(device)
        reply()
        return False

    if how.get('disconnect-delay'):
        how['disconnecting'] = True
        GLib.timeout_add(how['disconnect-delay'], finish)
    else:
        finish()


def drop(device):
    address = str(device.props[DEVICE_IFACE]['Address']).upper()
    how = behaviour.setdefault(address, {})
    relay = how.pop('relay', None)
    if relay:
        relay.end()
        return
    stale = how.pop('stale', None)
    if stale is not None:
        os.close(stale)
    link = how.get('link')
    if link is not None:
        if how.get('watch'):
            GLib.source_remove(how.pop('watch'))
        try:
            socket.socket(fileno=os.dup(link)).shutdown(socket.SHUT_RDWR)
            os.close(link)
        except OSError:
            pass
        how['link'] = None
        set_props(device, DEVICE_IFACE, {'Connected': dbus.Boolean(False)})


def announce(path, interface, properties):
    mockobject.objects[MAIN_OBJ].EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                                            [dbus.ObjectPath(path), {interface: properties}])


def withdraw(path, interface):
    mockobject.objects[MAIN_OBJ].EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesRemoved', 'oas',
                                            [dbus.ObjectPath(path), [interface]])


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='s')
def AddAdapter(self, name, alias):
    '''An adapter, powered, as bluetoothd lists one (name "hci0", alias the computer's name).'''
    path = '/org/bluez/' + name
    if path in mockobject.objects:
        raise error('org.bluez.Mock.AdapterExists', f'adapter {name} exists')
    number = int(name[-1]) if name[-1:].isdigit() else 0
    properties = {
        'Address': dbus.String(':'.join(f'{number + i:02X}' for i in range(6)), variant_level=1),
        'AddressType': dbus.String('public', variant_level=1),
        'Name': dbus.String(alias, variant_level=1),
        'Alias': dbus.String(alias, variant_level=1),
        'Class': dbus.UInt32(268, variant_level=1),
        'Powered': dbus.Boolean(True, variant_level=1),
        'Discoverable': dbus.Boolean(False, variant_level=1),
        'Pairable': dbus.Boolean(True, variant_level=1),
        'Discovering': dbus.Boolean(False, variant_level=1),
        'UUIDs': dbus.Array([], signature='s', variant_level=1),
    }
    self.AddObject(path, ADAPTER_IFACE, properties, [('RemoveDevice', 'o', '', remove_device)])
    announce(path, ADAPTER_IFACE, properties)
    return path


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveAdapter(self, name):
    '''The adapter goes (a USB adapter unplugged): its devices go with it, as bluetoothd removes them.'''
    path = '/org/bluez/' + name
    for device in [p for p in mockobject.objects if p.startswith(path + '/')]:
        remove_device(mockobject.objects[path], device)
    self.RemoveObject(path)
    withdraw(path, ADAPTER_IFACE)


def remove_device(adapter, path):
    '''Adapter1.RemoveDevice: the device and its pairing are forgotten.'''
    path = str(path)
    if path not in mockobject.objects or not path.startswith(adapter.path + '/'):
        raise error('org.bluez.Error.DoesNotExist', 'Does Not Exist')
    drop(mockobject.objects[path])
    mockobject.objects[MAIN_OBJ].RemoveObject(path)
    withdraw(path, DEVICE_IFACE)


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='s')
def AddDevice(self, adapter, address, alias):
    '''A device bluetoothd has seen, not paired, with a ConnectProfile that connects.'''
    adapter_path = '/org/bluez/' + adapter
    if adapter_path not in mockobject.objects:
        raise error('org.bluez.Mock.NoSuchAdapter', f'no adapter {adapter}')
    path = device_path(adapter, address)
    properties = {
        'Address': dbus.String(address.upper(), variant_level=1),
        'AddressType': dbus.String('public', variant_level=1),
        'Name': dbus.String(alias, variant_level=1),
        'Alias': dbus.String(alias, variant_level=1),
        'Class': dbus.UInt32(0, variant_level=1),
        'Paired': dbus.Boolean(False, variant_level=1),
        'Bonded': dbus.Boolean(False, variant_level=1),
        'Trusted': dbus.Boolean(False, variant_level=1),
        'Blocked': dbus.Boolean(False, variant_level=1),
        'Connected': dbus.Boolean(False, variant_level=1),
        'LegacyPairing': dbus.Boolean(False, variant_level=1),
        'ServicesResolved': dbus.Boolean(False, variant_level=1),
        'UUIDs': dbus.Array([], signature='s', variant_level=1),
        'Adapter': dbus.ObjectPath(adapter_path, variant_level=1),
    }
    self.AddObject(path, DEVICE_IFACE, properties, [])
    device = mockobject.objects[path]
    # dbusmock's own methods answer at once; these answer when bluetoothd would. Made here, not at module level,
    # so that dbusmock does not offer them on / as well.
    for name, handler in (('ConnectProfile', connect_profile), ('DisconnectProfile', disconnect_profile)):
        method = dbus.service.method(DEVICE_IFACE, in_signature='s', out_signature='',
                                     async_callbacks=('reply', 'fail'))(handler)
        device.methods.setdefault(DEVICE_IFACE, {})[name] = ('s', '', '', method)
    announce(path, DEVICE_IFACE, properties)
    return path


@dbus.service.method(MOCK_IFACE, in_signature='sssbb', out_signature='s')
def AddScanner(self, adapter, address, alias, paired, spp):
    '''A device as a scanner shows after pairing: paired or not, with or without the SPP UUID.'''
    path = AddDevice(self, adapter, address, alias)
    device = mockobject.objects[path]
    uuids = [SPP_UUID] if spp else ['00001200-0000-1000-8000-00805f9b34fb']
    set_props(device, DEVICE_IFACE, {'Paired': dbus.Boolean(paired), 'Trusted': dbus.Boolean(paired),
                                      'UUIDs': dbus.Array(uuids if paired else [], signature='s')})
    return path


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetPowered(self, adapter, powered):
    set_props(mockobject.objects['/org/bluez/' + adapter], ADAPTER_IFACE, {'Powered': dbus.Boolean(powered)})


@dbus.service.method(MOCK_IFACE, in_signature='sa{sv}', out_signature='')
def SetDeviceProperties(self, address, changes):
    '''Alias, Paired, Connected, UUIDs ... with PropertiesChanged, as bluetoothd sends it.'''
    _, device = find_device(address)
    set_props(device, DEVICE_IFACE, changes)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveScanner(self, address):
    path, device = find_device(address)
    remove_device(mockobject.objects[str(device.props[DEVICE_IFACE]['Adapter'])], path)


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetOutOfReach(self, address, away):
    '''ConnectProfile fails as on a page time-out.'''
    behaviour.setdefault(address.upper(), {})['out-of-reach'] = bool(away)


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetOutOfReachFor(self, address, attempts):
    '''The next attempts calls of ConnectProfile fail as on a page time-out; then the scanner is in reach.'''
    behaviour.setdefault(address.upper(), {})['away-for'] = int(attempts)


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetConnectDelay(self, address, ms):
    '''ConnectProfile answers this many milliseconds after the call.'''
    behaviour.setdefault(address.upper(), {})['delay'] = int(ms)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='a(dds)')
def ConnectAttempts(self, address):
    '''Each ConnectProfile call: started and ended (monotonic seconds; -1 while unanswered) and how it ended
    ("connected", the error's name, or "pending").'''
    attempts = behaviour.setdefault(address.upper(), {}).get('attempts', [])
    return dbus.Array([(a[0], a[1], a[2]) for a in attempts], signature='(dds)')


@dbus.service.method(MOCK_IFACE, in_signature='say', out_signature='')
def SetDropOnFrame(self, address, frame):
    '''The next time the program sends these bytes, the link drops instead of carrying them to scanner-sim.'''
    behaviour.setdefault(address.upper(), {})['drop-on'] = bytes(frame)


def release_profiles(connection):
    for sender, path, _ in list(registrations.values()):
        message = dbus.lowlevel.MethodCallMessage(sender, path, 'org.bluez.Profile1', 'Release')
        message.set_no_reply(True)
        connection.send_message(message)
    registrations.clear()


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def ReleaseProfiles(self):
    '''bluetoothd lets go of every registered profile, as when it stops: Release, which has no reply.'''
    release_profiles(self.connection)


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetDisconnectDelay(self, address, ms):
    '''DisconnectProfile answers this many milliseconds after the call (0: at once); InProgress meanwhile.'''
    behaviour.setdefault(address.upper(), {})['disconnect-delay'] = int(ms)


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='')
def SetConnectError(self, address, name, message):
    '''ConnectProfile fails with this error from now on; an empty name takes it back.'''
    behaviour.setdefault(address.upper(), {})['error'] = (str(name), str(message)) if name else None


@dbus.service.method(MOCK_IFACE, in_signature='sssu', out_signature='')
def SetConnectErrorFor(self, address, name, message, attempts):
    '''The next attempts calls of ConnectProfile fail with this error, as bluetoothd's passing answers (InProgress,
    AlreadyConnected) do; DisconnectProfile does not shorten them.'''
    behaviour.setdefault(address.upper(), {})['error-for'] = (str(name), str(message), int(attempts)) if attempts \
        else None


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetRegisterError(self, name, message):
    '''RegisterProfile fails with this error from now on; an empty name takes it back.'''
    behaviour['register-error'] = (str(name), str(message)) if name else None


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetScannerTty(self, address, path):
    '''The scanner is scanner-sim on this pseudo-terminal: the fake carries the bytes between it and the link.'''
    behaviour.setdefault(address.upper(), {})['tty'] = str(path)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetScannerSocket(self, address, path):
    '''The scanner is scanner-sim listening on this Unix socket.'''
    behaviour.setdefault(address.upper(), {})['socket'] = str(path)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='h')
def TakeScannerEnd(self, address):
    '''The scanner's end of the link, for the test to play the scanner; the fake forgets it.'''
    how = behaviour.setdefault(address.upper(), {})
    link = how.get('link')
    if link is None or how.get('relay'):
        raise error('org.bluez.Mock.NotConnected', f'{address} has no link to take')
    if how.get('watch'):
        GLib.source_remove(how.pop('watch'))
    how['link'] = None
    fd = dbus.types.UnixFd(link)
    os.close(link)
    return fd


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetStaleLink(self, address):
    '''bluetoothd counts the scanner's SPP link as up, although no program has it (one whose end it did not see):
    ConnectProfile answers success without NewConnection until DisconnectProfile ends that link.'''
    _, device = find_device(address)
    drop(device)
    how = behaviour.setdefault(address.upper(), {})
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    how['link'] = ours.detach()
    how['stale'] = theirs.detach()
    set_props(device, DEVICE_IFACE, {'Connected': dbus.Boolean(True)})


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def DropLink(self, address):
    '''The scanner goes away: its end of the link closes.'''
    _, device = find_device(address)
    drop(device)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetRegisterDelay(self, ms):
    '''RegisterProfile answers this many milliseconds after the call (0: at once).'''
    behaviour['register-delay'] = int(ms)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='u')
def RegisterRequests(self):
    '''How many RegisterProfile calls came, answered or not.'''
    return dbus.UInt32(self.profile_manager.requests)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(sss)')
def Registrations(self):
    return dbus.Array([(uuid, who, path) for uuid, (who, path, _) in registrations.items()], signature='(sss)')


def stop_cleanly(connection):
    '''SIGTERM, as systemd stops bluetoothd: btd_profile_cleanup sends Release to every registered profile before
    the daemon leaves the bus. A crash (SIGKILL) sends nothing.'''
    release_profiles(connection)
    connection.flush()
    os._exit(0)


def load(mock, _parameters):
    registrations.clear()
    behaviour.clear()
    mock.profile_manager = ProfileManager(mock.connection, mock.log)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, lambda: stop_cleanly(mock.connection))
