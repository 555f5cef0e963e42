// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluetoothlink.h"

#include "linkmessages.h"
#include "waits.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Long enough for bluetoothd's page time-out (about 5 s) and the SDP look-up behind ConnectProfile.
constexpr int ConnectTimeoutMs = 30000;
// The limit for the quick calls: the object listing, profile registration and DisconnectProfile.
constexpr int QueryTimeoutMs = 5000;

using OpenError = SerialPort::OpenError;

// Maps the classified BlueZ failure to the port's open error. A link attempt already under way and
// a link counted as up both read as ConnectionBusy; Other falls through to BluetoothFailed.
OpenError openErrorFor(Bluez::Failure failure)
{
    switch (failure) {
    case Bluez::Failure::NotRunning:
        return OpenError::BluetoothNotRunning;
    case Bluez::Failure::AdapterOff:
        return OpenError::AdapterOff;
    case Bluez::Failure::NotPaired:
        return OpenError::NotPaired;
    case Bluez::Failure::NoSppService:
        return OpenError::NoSppService;
    case Bluez::Failure::OutOfReach:
        return OpenError::OutOfReach;
    case Bluez::Failure::ProfileTaken:
        return OpenError::ProfileTaken;
    case Bluez::Failure::InProgress:
    case Bluez::Failure::AlreadyConnected:
        return OpenError::ConnectionBusy;
    case Bluez::Failure::Other:
        break;
    }
    return OpenError::BluetoothFailed;
}

QDBusConnection systemBus()
{
    return QDBusConnection::systemBus();
}

} // namespace

// The org.bluez.Profile1 object bluetoothd calls back: it takes the socket of the one device we asked for.
class SppProfile : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Profile1")
public:
    // The device object path NewConnection accepts; registerProfile sets it from checkDevice's
    // result before it registers.
    QString expectedDevice;

    ~SppProfile() override { dropSocket(); }
    // Hands the descriptor to the caller, who owns it from then on; the profile keeps -1.
    int takeSocket() { return std::exchange(m_fd, -1); }
    bool hasSocket() const { return m_fd >= 0; }
    // Closes a descriptor that is still held, so a socket nobody took does not stay open. It runs
    // before each ConnectProfile and on release.
    void dropSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

public Q_SLOTS:
    // bluetoothd has dropped the profile; BluetoothLink then counts the profile as unregistered.
    Q_NOREPLY void Release() { Q_EMIT released(); }
    void NewConnection(const QDBusObjectPath &device, const QDBusUnixFileDescriptor &fd, const QVariantMap &)
    {
        // Refuses a socket for another device, a second socket while one is held, and an invalid
        // descriptor, so at most one socket is held at a time.
        if (device.path() != expectedDevice || m_fd >= 0 || !fd.isValid()) {
            sendErrorReply(QStringLiteral("org.bluez.Error.Rejected"),
                           QStringLiteral("not the link this port waits for"));
            return;
        }
        // Ours from here on: the descriptor in the message goes with it.
        m_fd = ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        if (m_fd < 0) {
            sendErrorReply(QStringLiteral("org.bluez.Error.Failed"), QStringLiteral("cannot keep the socket"));
            return;
        }
        Q_EMIT socketArrived();
    }
    // Only a request for our own device is passed on.
    void RequestDisconnection(const QDBusObjectPath &device)
    {
        if (device.path() == expectedDevice)
            Q_EMIT disconnectionRequested();
    }

Q_SIGNALS:
    void socketArrived();
    void disconnectionRequested();
    void released();

private:
    // The held socket descriptor, owned here; -1 when there is none.
    int m_fd = -1;
};

BluetoothLink::BluetoothLink(QObject *parent)
    : QObject(parent), m_profile(std::make_unique<SppProfile>()), m_cancel(std::make_unique<StopFlag>())
{
    // The D-Bus types are registered before any reply is unpacked.
    Bluez::registerTypes();
    // Both ways bluetoothd ends the link reach the owner as linkEndedByBluez. A release also
    // clears m_registered, so the next connectLink registers again.
    connect(m_profile.get(), &SppProfile::disconnectionRequested, this, &BluetoothLink::linkEndedByBluez);
    connect(m_profile.get(), &SppProfile::released, this, [this] {
        m_registered = false;
        Q_EMIT linkEndedByBluez();
    });
}

BluetoothLink::~BluetoothLink()
{
    // Undoes claim: the socket, the profile registration, the exported object and the COM lock.
    release();
}

bool BluetoothLink::fail(SerialPort::OpenError error, const QString &why)
{
    m_error = error;
    m_errorText = why;
    // Always returns false, so callers can end with return fail(...).
    return false;
}

bool BluetoothLink::failCall(Bluez::Call call, const QDBusMessage &reply)
{
    // The raw error name and message are kept in the facts next to the classified failure;
    // connectLink reads that failure for AlreadyConnected.
    m_facts.bluezError = reply.errorName();
    m_facts.bluezMessage = reply.errorMessage();
    m_failure = Bluez::classify(call, reply.errorName(), reply.errorMessage());
    return fail(openErrorFor(m_failure), QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
}

QDBusMessage BluetoothLink::await(const QDBusPendingCall &call, const StopFlag *stop)
{
    QDBusPendingCallWatcher watcher(call);
    QEventLoop loop;
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    connect(m_cancel.get(), &StopFlag::raised, &loop, &QEventLoop::quit);
    if (stop)
        connect(stop, &StopFlag::raised, &loop, &QEventLoop::quit);
    // The conditions are tested before each exec, so a reply or a raised flag that came before the
    // loop started does not leave it waiting. A quit from any of the three sources ends exec.
    while (!watcher.isFinished() && !m_cancel->isRaised() && !(stop && stop->isRaised()))
        loop.exec();
    // An unfinished call means a flag ended the wait. The empty message returned then has type
    // InvalidMessage, which callers read as stopped.
    if (!watcher.isFinished())
        return {};
    return watcher.reply();
}

bool BluetoothLink::claim(int portNumber, const QString &address, const StopFlag *stop)
{
    // Any earlier claim is dropped first. release raises the old cancel flag, so a fresh flag is
    // made before any wait; otherwise every await would return at once.
    release();
    m_cancel = std::make_unique<StopFlag>();
    m_error = SerialPort::OpenError::None;
    m_errorText.clear();
    m_facts = {};
    m_facts.portNumber = portNumber;
    m_facts.address = address;

    // 1. Among our own programs, the COM number: the second one is told who has it.
    switch (m_lock.acquire(portNumber)) {
    case ComLock::Result::Taken:
        break;
    case ComLock::Result::HeldByOther:
        return fail(OpenError::Busy, LinkMessages::heldByComLock(ComLock::pathFor(portNumber)));
    case ComLock::Result::Failed:
        return fail(OpenError::DeviceError, m_lock.errorText());
    }
    // A failed registration undoes the lock as well, so a failed claim holds nothing. m_error
    // keeps the reason, because release does not touch it.
    if (!registerProfile(stop)) {
        release();
        return false;
    }
    return true;
}

bool BluetoothLink::registerProfile(const StopFlag *stop)
{
    // 2. Adapter and device, only read: a device that is not paired is refused before anything could pair it.
    QDBusConnection bus = systemBus();
    if (!bus.isConnected())
        return fail(OpenError::BluetoothNotRunning, LinkMessages::noSystemBus(bus.lastError().message()));
    const QDBusMessage query = QDBusMessage::createMethodCall(
        Bluez::Service, QStringLiteral("/"), Bluez::ObjectManagerInterface, QStringLiteral("GetManagedObjects"));
    const QDBusMessage objects = await(bus.asyncCall(query, QueryTimeoutMs), stop);
    // InvalidMessage means await gave up on cancel or stop.
    if (objects.type() == QDBusMessage::InvalidMessage)
        return fail(OpenError::Stopped, QStringLiteral("stopped"));
    if (objects.type() == QDBusMessage::ErrorMessage)
        return failCall(Bluez::Call::Other, objects);
    if (!checkDevice(objects))
        return false;

    // 3. The profile, in the client role: bluetoothd allows one program per UUID at a time.
    if (m_profilePath.isEmpty()) {
        // A counter shared by the whole process gives each link its own object path ("spp1",
        // "spp2" and so on). The object is exported once and kept while m_profilePath is set.
        static int profiles = 0;
        m_profilePath = QStringLiteral("/org/zorvalinex/spp%1").arg(++profiles);
        if (!bus.registerObject(m_profilePath, m_profile.get(), QDBusConnection::ExportAllSlots)) {
            // The path is cleared on failure so that the next attempt exports again.
            const QString path = std::exchange(m_profilePath, QString());
            return fail(OpenError::BluetoothFailed, LinkMessages::cannotExport(path));
        }
    }
    // NewConnection will accept only the device checkDevice found.
    m_profile->expectedDevice = m_devicePath;
    QDBusMessage registration = QDBusMessage::createMethodCall(
        Bluez::Service, Bluez::ProfileManagerPath, Bluez::ProfileManagerInterface, QStringLiteral("RegisterProfile"));
    // In the client role this program opens the link to the scanner; with AutoConnect off, the
    // link is opened only by the ConnectProfile call in requestLink.
    const QVariantMap options{{QStringLiteral("Name"), QStringLiteral("Zorvalinex SPP")},
                              {QStringLiteral("Role"), QStringLiteral("client")},
                              {QStringLiteral("AutoConnect"), false}};
    registration << QVariant::fromValue(QDBusObjectPath(m_profilePath)) << Bluez::SppUuid << options;
    const QDBusMessage registered = await(bus.asyncCall(registration, QueryTimeoutMs), stop);
    if (registered.type() == QDBusMessage::InvalidMessage)
        return fail(OpenError::Stopped, QStringLiteral("stopped"));
    if (registered.type() == QDBusMessage::ErrorMessage)
        return failCall(Bluez::Call::RegisterProfile, registered);
    // connectLink and release read this flag, and a Release from bluetoothd clears it.
    m_registered = true;
    return true;
}

bool BluetoothLink::checkDevice(const QDBusMessage &reply)
{
    // Checks run in order: an object list, any adapter, a known device, its adapter powered, the
    // device paired. The device and adapter names are stored before the last two checks, so their
    // messages can use them.
    if (reply.arguments().isEmpty())
        return fail(OpenError::BluetoothFailed, LinkMessages::NoObjectList);
    const auto managed = qdbus_cast<Bluez::ManagedObjects>(reply.arguments().first());
    const Bluez::Objects objects = Bluez::Objects::fromManagedObjects(managed);
    if (objects.adapters.isEmpty())
        return fail(OpenError::NoAdapter, LinkMessages::NoAdapter);
    const bool anyPowered = std::any_of(objects.adapters.begin(), objects.adapters.end(),
                                        [](const Bluez::Adapter &adapter) { return adapter.powered; });
    const Bluez::Device *device = objects.device(m_facts.address);
    if (!device) {
        // A switched-off adapter may be why the device is not listed.
        if (!anyPowered)
            return fail(OpenError::AdapterOff, LinkMessages::NoAdapterPowered);
        return fail(OpenError::NotPaired, LinkMessages::DeviceUnknown);
    }
    m_facts.name = device->alias;
    m_devicePath = device->path;
    const Bluez::Adapter *adapter = objects.adapter(device->adapter);
    if (adapter)
        m_facts.adapter = adapter->alias;
    if (!adapter || !adapter->powered)
        return fail(OpenError::AdapterOff, LinkMessages::adapterNotPowered(device->adapter));
    if (!device->paired)
        return fail(OpenError::NotPaired, LinkMessages::DeviceNotPaired);
    return true;
}

// Needs a held claim. It clears the last attempt's error but keeps the facts of the claim, and
// returns the socket, or -1 with m_error set.
int BluetoothLink::connectLink(const StopFlag *stop)
{
    m_error = SerialPort::OpenError::None;
    m_errorText.clear();
    m_facts.bluezError.clear();
    m_facts.bluezMessage.clear();
    if (!m_lock.isHeld()) {
        fail(OpenError::BluetoothFailed, LinkMessages::PortNotClaimed);
        return -1;
    }
    // bluetoothd let go of our profile (it was restarted, or stopped) while the COM number stayed ours: register
    // again, or learn why not.
    if (!m_registered && !registerProfile(stop))
        return -1;
    const int fd = requestLink(stop);
    // Only AlreadyConnected gets a second try; any other failure, or a socket, returns at once.
    if (fd >= 0 || m_failure != Bluez::Failure::AlreadyConnected)
        return fd;
    // bluetoothd counts the scanner's serial link as up already (a link it did not see go, or one made outside this
    // port): have it let go of that once, then ask again. Should that not bring the link either, the caller waits
    // and tries again, as for a scanner out of reach.
    if (!disconnectProfile(stop))
        return -1;
    return requestLink(stop);
}

// Asks bluetoothd to drop its serial link to the scanner; returns false only when the wait was
// stopped.
bool BluetoothLink::disconnectProfile(const StopFlag *stop)
{
    QDBusMessage request = QDBusMessage::createMethodCall(Bluez::Service, m_devicePath, Bluez::DeviceInterface,
                                                          QStringLiteral("DisconnectProfile"));
    request << Bluez::SppUuid;
    // Its answer does not matter (a link already gone is "not connected"); the next ConnectProfile tells.
    if (await(systemBus().asyncCall(request, QueryTimeoutMs), stop).type() == QDBusMessage::InvalidMessage)
        return fail(OpenError::Stopped, QStringLiteral("stopped"));
    return true;
}

int BluetoothLink::requestLink(const StopFlag *stop)
{
    // Reset so that an earlier call's failure is not read as this one's. A socket left from before
    // is closed, so only a socket for this request is returned.
    m_failure = Bluez::Failure::Other;
    m_profile->dropSocket();
    QDBusMessage request = QDBusMessage::createMethodCall(Bluez::Service, m_devicePath, Bluez::DeviceInterface,
                                                          QStringLiteral("ConnectProfile"));
    request << Bluez::SppUuid;
    QDBusPendingCallWatcher watcher(systemBus().asyncCall(request, ConnectTimeoutMs));
    QEventLoop loop;
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    connect(m_profile.get(), &SppProfile::socketArrived, &loop, &QEventLoop::quit);
    connect(m_cancel.get(), &StopFlag::raised, &loop, &QEventLoop::quit);
    if (stop)
        connect(stop, &StopFlag::raised, &loop, &QEventLoop::quit);
    // The socket comes as a call of our own before ConnectProfile answers; it is all we need.
    while (!m_profile->hasSocket() && !watcher.isFinished() && !m_cancel->isRaised() && !(stop && stop->isRaised()))
        loop.exec();
    // The socket wins even if ConnectProfile later answers with an error.
    if (m_profile->hasSocket())
        return m_profile->takeSocket();
    // Neither a socket nor an answer came: cancel or stop ended the wait.
    if (!watcher.isFinished()) {
        fail(OpenError::Stopped, QStringLiteral("stopped"));
        return -1;
    }
    const QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        failCall(Bluez::Call::ConnectProfile, reply);
    else
        fail(OpenError::BluetoothFailed, LinkMessages::NoLinkHandedOver);
    return -1;
}

void BluetoothLink::release()
{
    // Raising cancel ends any await or requestLink still waiting; claim makes a new flag before it
    // waits again.
    m_cancel->raise();
    m_profile->dropSocket();
    QDBusConnection bus = systemBus();
    if (m_registered && bus.isConnected()) {
        // No need to wait: leaving the bus would end the registration just as well.
        QDBusMessage unregister =
            QDBusMessage::createMethodCall(Bluez::Service, Bluez::ProfileManagerPath, Bluez::ProfileManagerInterface,
                                           QStringLiteral("UnregisterProfile"));
        unregister << QVariant::fromValue(QDBusObjectPath(m_profilePath));
        bus.asyncCall(unregister);
    }
    // The exported object is withdrawn whether or not the registration succeeded.
    if (!m_profilePath.isEmpty() && bus.isConnected())
        bus.unregisterObject(m_profilePath);
    m_profilePath.clear();
    m_registered = false;
    // The COM number is given up last, after the profile.
    m_lock.release();
}

#include "bluetoothlink.moc"
