// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluez.h"

#include "linkmessages.h"

#include <QDBusMetaType>

#include <algorithm>

namespace Bluez {

// Turns bluetoothd's D-Bus object tree into path-sorted lists of adapters and devices, and turns
// bluetoothd's error names and texts into the Failure kinds the ports reason with.
// fromManagedObjects() builds the lists from a GetManagedObjects reply through addInterfaces(),
// while removeInterfaces() and changeProperties() apply later added, removed and changed
// interfaces to the same lists. classify() tests an error in a fixed order, so the first matching
// test decides. isPassing(), plainReason() and the failureName()/failureFromName() pair then give
// a Failure's kind, its operator text and a stable name for it. The map types need registerTypes()
// before a reply can be demarshalled into them with qdbus_cast.
void registerTypes()
{
    // A function-local static is initialised once, and thread-safely, so repeated calls only read
    // the flag.
    static const bool registered = [] {
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

void applyAdapter(Adapter &adapter, const QVariantMap &properties)
{
    // Only keys present are applied: a change notice carries just the changed properties, and a
    // missing key keeps the old value.
    if (properties.contains(QStringLiteral("Address")))
        adapter.address = properties.value(QStringLiteral("Address")).toString().toUpper();
    if (properties.contains(QStringLiteral("Alias")))
        adapter.alias = properties.value(QStringLiteral("Alias")).toString();
    if (properties.contains(QStringLiteral("Powered")))
        adapter.powered = properties.value(QStringLiteral("Powered")).toBool();
}

void applyDevice(Device &device, const QVariantMap &properties)
{
    // The adapter comes as an object path wrapped in a variant, so it is cast to QDBusObjectPath
    // and kept as its path string.
    if (properties.contains(QStringLiteral("Adapter")))
        device.adapter = qvariant_cast<QDBusObjectPath>(properties.value(QStringLiteral("Adapter"))).path();
    if (properties.contains(QStringLiteral("Address")))
        device.address = properties.value(QStringLiteral("Address")).toString().toUpper();
    if (properties.contains(QStringLiteral("Alias")))
        device.alias = properties.value(QStringLiteral("Alias")).toString();
    if (properties.contains(QStringLiteral("Paired")))
        device.paired = properties.value(QStringLiteral("Paired")).toBool();
    if (properties.contains(QStringLiteral("Connected")))
        device.connected = properties.value(QStringLiteral("Connected")).toBool();
    // offersSpp is recomputed only when a UUID list arrives; the comparison ignores case because
    // UUIDs may be written in either case.
    if (properties.contains(QStringLiteral("UUIDs"))) {
        const QStringList uuids = properties.value(QStringLiteral("UUIDs")).toStringList();
        device.offersSpp = uuids.contains(SppUuid, Qt::CaseInsensitive);
    }
}

// The pointer goes into the list itself, so any later insert or removal on that list can leave it
// dangling.
template <typename T> T *findByPath(QList<T> &list, const QString &path)
{
    const auto it = std::find_if(list.begin(), list.end(), [&path](const T &item) { return item.path == path; });
    return it == list.end() ? nullptr : &*it;
}

// lower_bound needs the list already sorted by path, which holds as long as entries are added only
// here; the item goes before any entry with an equal path.
template <typename T> void insertSorted(QList<T> &list, T item)
{
    const auto at =
        std::lower_bound(list.begin(), list.end(), item, [](const T &a, const T &b) { return a.path < b.path; });
    list.insert(at, std::move(item));
}

} // namespace

// Each object path is fed through the same addInterfaces() that later additions use, so a fresh
// read and a list kept up to date end up alike.
Objects Objects::fromManagedObjects(const ManagedObjects &objects)
{
    Objects result;
    for (auto it = objects.begin(); it != objects.end(); ++it)
        result.addInterfaces(it.key().path(), it.value());
    return result;
}

// One path is checked for both interfaces independently. A new entry is first inserted with
// defaults and then filled from the properties, so a property missing from the reply keeps its
// default.
void Objects::addInterfaces(const QString &path, const InterfaceMap &interfaces)
{
    if (interfaces.contains(AdapterInterface)) {
        Adapter *adapter = findByPath(adapters, path);
        if (!adapter) {
            insertSorted(adapters, Adapter{path, {}, {}, false});
            // Looked up again because the insertion may have moved the list's elements.
            adapter = findByPath(adapters, path);
        }
        applyAdapter(*adapter, interfaces.value(AdapterInterface));
    }
    if (interfaces.contains(DeviceInterface)) {
        Device *device = findByPath(devices, path);
        if (!device) {
            Device added;
            added.path = path;
            insertSorted(devices, added);
            device = findByPath(devices, path);
        }
        applyDevice(*device, interfaces.value(DeviceInterface));
    }
}

// Only the named interfaces are dropped: a path that loses just its device interface keeps its
// adapter entry.
void Objects::removeInterfaces(const QString &path, const QStringList &interfaces)
{
    if (interfaces.contains(AdapterInterface))
        adapters.removeIf([&path](const Adapter &adapter) { return adapter.path == path; });
    if (interfaces.contains(DeviceInterface))
        devices.removeIf([&path](const Device &device) { return device.path == path; });
}

// Changes for a path that is not listed yet, or for any other interface, are dropped.
void Objects::changeProperties(const QString &path, const QString &interface, const QVariantMap &changed)
{
    if (interface == AdapterInterface) {
        if (Adapter *adapter = findByPath(adapters, path))
            applyAdapter(*adapter, changed);
    } else if (interface == DeviceInterface) {
        if (Device *device = findByPath(devices, path))
            applyDevice(*device, changed);
    }
}

const Device *Objects::device(const QString &address) const
{
    // A scanner paired with one adapter can be listed, unpaired, under another one too: the paired one is the one.
    const Device *found = nullptr;
    for (const Device &device : devices) {
        if (device.address.compare(address, Qt::CaseInsensitive) != 0)
            continue;
        // Example: the same address listed unpaired under one adapter and paired under another
        // gives the paired entry, even when the unpaired one comes first by path; with none
        // paired, the first by path; with no match, nullptr.
        if (device.paired)
            return &device;
        if (!found)
            found = &device;
    }
    return found;
}

// Linear search by exact path; nullptr for an adapter that is not listed, which checkDevice()
// reports as AdapterOff.
const Adapter *Objects::adapter(const QString &path) const
{
    const auto it = std::find_if(adapters.begin(), adapters.end(),
                                 [&path](const Adapter &adapter) { return adapter.path == path; });
    return it == adapters.end() ? nullptr : &*it;
}

// A copy of the paired devices, still in path order.
QList<Device> Objects::pairedDevices() const
{
    QList<Device> paired;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(paired),
                 [](const Device &device) { return device.paired; });
    return paired;
}

// Order decides: bus-level names come first, then bluetoothd's message words, then bluez error
// names, and finally the call-dependent time-outs. Example: name org.bluez.Error.Failed with text
// br-connection-page-timeout matches no earlier test, reaches the page-timeout test and gives
// OutOfReach.
Failure classify(Call call, const QString &errorName, const QString &errorMessage)
{
    // Names must match exactly, while messages are searched case-insensitively for the words
    // anywhere in the text.
    const auto named = [&errorName](const char *name) { return errorName == QLatin1String(name); };
    const auto says = [&errorMessage](const char *text) {
        return errorMessage.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    // Calls go out with auto-start off: where bluetoothd is disabled or masked, systemd answers for it.
    if (named("org.freedesktop.DBus.Error.ServiceUnknown") || named("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        named("org.freedesktop.DBus.Error.NoServer") || named("org.freedesktop.DBus.Error.Disconnected") ||
        named("org.freedesktop.DBus.Error.FileNotFound") || named("org.freedesktop.DBus.Error.NoNetwork") ||
        named("org.freedesktop.systemd1.NoSuchUnit") || named("org.freedesktop.systemd1.UnitMasked") ||
        named("org.freedesktop.DBus.Error.Spawn.ServiceNotFound"))
        return Failure::NotRunning;
    // The object path or its method no longer exists: the device or adapter went away between the
    // lookup and the call.
    if (named("org.freedesktop.DBus.Error.UnknownObject") || named("org.freedesktop.DBus.Error.UnknownMethod"))
        return Failure::ObjectGone;
    // bluetoothd's own words for a BR/EDR connection that failed ("br-connection-..."), whatever the error's name.
    // "not-supported": the scanner no longer offers SPP (switched to another mode).
    if (says("profile-unavailable") || says("br-connection-not-supported"))
        return Failure::NoSppService;
    if (says("adapter-not-powered"))
        return Failure::AdapterOff;
    // After a page time-out bluetoothd tries Bluetooth LE on a dual-mode device: its "le-connection-..." failures
    // mean the same, out of reach.
    if (says("page-timeout") || says("host is down") || says("br-connection-timeout") || says("connection timed out") ||
        says("le-connection-"))
        return Failure::OutOfReach;
    // Also the plain strerror texts a few of bluetoothd's paths give.
    if (says("br-connection-refused") || says("aborted-by-remote") || says("connection refused") ||
        says("connection reset by peer"))
        return Failure::Refused;
    // This side or the air cut the attempt short: an adapter reset, a Disconnect meanwhile ("canceled"), an SDP
    // search or link-manager exchange that failed. Each passes.
    if (says("aborted-by-local") || says("create-socket") || says("br-connection-canceled") ||
        says("br-connection-sdp-search") || says("br-connection-lmp-protocol-error"))
        return Failure::AttemptFailed;
    // Each of these four words maps to its own kind, and they are checked before any bluez error
    // name.
    if (says("concurrent-connection-limit"))
        return Failure::InProgress;
    if (says("br-connection-unknown"))
        return Failure::UnknownLink;
    if (says("br-connection-key-missing"))
        return Failure::KeyMissing;
    if (says("already registered"))
        return Failure::ProfileTaken;
    // These name-only tests come after every message test, so a NotReady whose text names a more
    // precise reason takes that reason instead.
    if (named("org.bluez.Error.NotReady"))
        return Failure::AdapterOff;
    if (named("org.bluez.Error.DoesNotExist"))
        return Failure::NotPaired;
    // ConnectProfile never answers AlreadyConnected (5.66 and 5.82 give a plain success for a link they count as
    // up); kept for the other calls of BlueZ's error list that do, and read as passing.
    if (named("org.bluez.Error.InProgress") || says("in progress") || says("connection-busy") ||
        named("org.bluez.Error.AlreadyConnected") || says("already connected") || says("already-connected"))
        return Failure::InProgress;
    // No answer in time: to ConnectProfile, paging a scanner that is away; to anything else, which bluetoothd answers
    // at once, bluetoothd itself is stuck.
    if (named("org.freedesktop.DBus.Error.NoReply") || named("org.freedesktop.DBus.Error.Timeout"))
        return call == Call::ConnectProfile ? Failure::OutOfReach : Failure::NotAnswering;
    // NotPermitted means ProfileTaken only for RegisterProfile; the same name from any other call
    // falls through to Other.
    if (call == Call::RegisterProfile && named("org.bluez.Error.NotPermitted"))
        return Failure::ProfileTaken;
    if (call == Call::ConnectProfile && named("org.bluez.Error.NotAvailable"))
        return Failure::NoSppService;
    // Anything unmatched, including an empty name and message.
    return Failure::Other;
}

Failure afterOwnRefusal(Failure failure)
{
    // Used when this side refused one of the device's links while ConnectProfile was out: the
    // refusal is then read as an attempt that failed; every other kind passes unchanged.
    return failure == Failure::Refused ? Failure::AttemptFailed : failure;
}

bool isPassing(Failure failure)
{
    // Exactly seven kinds are passing; every other value, None and Stopped included, gives false.
    switch (failure) {
    case Failure::OutOfReach:
    case Failure::Refused:
    case Failure::AttemptFailed:
    case Failure::InProgress:
    case Failure::NoLink:
    case Failure::Starting:
    case Failure::NotAnswering:
        return true;
    default:
        return false;
    }
}

QString plainReason(Failure failure)
{
    // Some kinds share a text: NotPaired and NotListed give the same words, and so do Refused and
    // InProgress.
    switch (failure) {
    case Failure::NotRunning:
        return LinkMessages::BluetoothdNotRunning;
    case Failure::NotAnswering:
        return LinkMessages::BluetoothdNotAnswering;
    case Failure::NoAdapter:
        return LinkMessages::NoBluetoothAdapter;
    case Failure::AdapterOff:
        return LinkMessages::AdapterOff;
    case Failure::NotPaired:
    case Failure::NotListed:
        return LinkMessages::ScannerNotPaired;
    case Failure::NoSppService:
        return LinkMessages::NoSppService;
    case Failure::OutOfReach:
        return LinkMessages::OutOfReach;
    case Failure::Refused:
    case Failure::InProgress:
        return LinkMessages::ScannerBusy;
    case Failure::AttemptFailed:
        return LinkMessages::AttemptGivenUp;
    case Failure::Starting:
        return LinkMessages::BluetoothdStarting;
    case Failure::ProfileTaken:
        return LinkMessages::ProfileTakenElsewhere;
    case Failure::ObjectGone:
        return LinkMessages::ScannerGone;
    case Failure::UnknownLink:
        return LinkMessages::UnknownLinkFailure;
    case Failure::KeyMissing:
        return LinkMessages::PairingKeyMissing;
    case Failure::NoLink:
        return LinkMessages::NoLinkHandedOver;
    // These kinds get no text of their own and fall through to the empty string below.
    case Failure::None:
    case Failure::Busy:
    case Failure::ScannerTaken:
    case Failure::Stopped:
    case Failure::Other:
        break;
    }
    return {};
}

namespace {

const QList<std::pair<Failure, QLatin1String>> &failureNames()
{
    // One table serves both directions, so a name and its value cannot drift apart; it is built
    // once, on first use.
    static const QList<std::pair<Failure, QLatin1String>> names{
        {Failure::None, QLatin1String("None")},
        {Failure::NotRunning, QLatin1String("NotRunning")},
        {Failure::NoAdapter, QLatin1String("NoAdapter")},
        {Failure::AdapterOff, QLatin1String("AdapterOff")},
        {Failure::NotPaired, QLatin1String("NotPaired")},
        {Failure::NotListed, QLatin1String("NotListed")},
        {Failure::NoSppService, QLatin1String("NoSppService")},
        {Failure::OutOfReach, QLatin1String("OutOfReach")},
        {Failure::Refused, QLatin1String("Refused")},
        {Failure::AttemptFailed, QLatin1String("AttemptFailed")},
        {Failure::InProgress, QLatin1String("InProgress")},
        {Failure::ProfileTaken, QLatin1String("ProfileTaken")},
        {Failure::ObjectGone, QLatin1String("ObjectGone")},
        {Failure::UnknownLink, QLatin1String("UnknownLink")},
        {Failure::KeyMissing, QLatin1String("KeyMissing")},
        {Failure::NotAnswering, QLatin1String("NotAnswering")},
        {Failure::ScannerTaken, QLatin1String("ScannerTaken")},
        {Failure::NoLink, QLatin1String("NoLink")},
        {Failure::Starting, QLatin1String("Starting")},
        {Failure::Busy, QLatin1String("Busy")},
        {Failure::Stopped, QLatin1String("Stopped")},
        {Failure::Other, QLatin1String("Other")},
    };
    return names;
}

} // namespace

QString failureName(Failure failure)
{
    // A linear scan; a value missing from the table is named "Other".
    for (const auto &[known, name] : failureNames())
        if (known == failure)
            return name;
    return QStringLiteral("Other");
}

Failure failureFromName(const QString &name)
{
    // Exact, case-sensitive match: "NotRunning" gives NotRunning, while "notrunning" or an empty
    // name gives Other, so failureFromName(failureName(f)) returns f for every value in the table.
    for (const auto &[known, text] : failureNames())
        if (name == text)
            return known;
    return Failure::Other;
}

} // namespace Bluez
