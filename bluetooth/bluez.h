// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// What the programs use of bluetoothd's D-Bus interface: its objects, read from GetManagedObjects, and its errors.
namespace Bluez {

inline const QString Service = QStringLiteral("org.bluez");
inline const QString AdapterInterface = QStringLiteral("org.bluez.Adapter1");
inline const QString DeviceInterface = QStringLiteral("org.bluez.Device1");
inline const QString ProfileManagerInterface = QStringLiteral("org.bluez.ProfileManager1");
inline const QString ProfileManagerPath = QStringLiteral("/org/bluez");
inline const QString ObjectManagerInterface = QStringLiteral("org.freedesktop.DBus.ObjectManager");
inline const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString SppUuid = QStringLiteral("00001101-0000-1000-8000-00805f9b34fb");
// How long bluetoothd may take to list its objects before it counts as not answering.
inline constexpr int QueryTimeoutMs = 5000;
// RegisterProfile and DisconnectProfile answer at once in bluetoothd; this long, and it counts as not answering.
inline constexpr int RegisterTimeoutMs = 5000;
inline constexpr int DisconnectTimeoutMs = 5000;
// Long enough for bluetoothd's page time-out (about 5 s), the SDP look-up behind ConnectProfile, and an agent that
// asks for a PIN.
inline constexpr int ConnectTimeoutMs = 30000;
// bluetoothd hands the socket over before it answers ConnectProfile; a success with nothing handed over within this
// time is a link it still counts as up.
inline constexpr int StaleLinkWaitMs = 1000;
// The longest a link's connectLink() can take, every wait at its limit: the objects read and the profile registered
// again (bluetoothd came back), the old link given up, a ConnectProfile, the stale wait, one more give-up and one
// more ConnectProfile. Whoever waits for a link from outside waits longer than this, or would tell a wrong reason.
inline constexpr int LinkWorstCaseMs =
    QueryTimeoutMs + RegisterTimeoutMs + 2 * DisconnectTimeoutMs + 2 * ConnectTimeoutMs + StaleLinkWaitMs;

// a{oa{sa{sv}}}, the answer of GetManagedObjects.
using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
// Makes the types above known to Qt D-Bus; call before the first use.
void registerTypes();

struct Adapter
{
    QString path;
    QString address;
    QString alias;
    bool powered = false;
};

struct Device
{
    QString path;
    QString adapter; // the adapter's object path
    QString address; // upper case
    QString alias;
    bool paired = false;
    bool connected = false;
    bool offersSpp = false; // the SPP UUID is among its services (empty until they are resolved)
};

// Adapters and devices, in object path order.
struct Objects
{
    QList<Adapter> adapters;
    QList<Device> devices;

    static Objects fromManagedObjects(const ManagedObjects &objects);
    // Adds, changes or removes an object's interfaces as the signals tell.
    void addInterfaces(const QString &path, const InterfaceMap &interfaces);
    void removeInterfaces(const QString &path, const QStringList &interfaces);
    void changeProperties(const QString &path, const QString &interface, const QVariantMap &changed);

    // The device with this address; where two adapters list it, the one it is paired with.
    const Device *device(const QString &address) const;
    const Adapter *adapter(const QString &path) const;
    QList<Device> pairedDevices() const;
};

// What a failed call to bluetoothd means, read from the error's name and text as BlueZ 5.66 (Debian 12) and 5.82
// (Debian 13) answer (its texts have moved between error names from one version to the next, so the text counts too).
enum class Failure {
    None,
    NotRunning,    // no bluetoothd on the bus (or no system bus); systemd's "no such unit" and "unit masked" too
    NotAnswering,  // bluetoothd is there but did not answer listing its objects or registering: stuck, for now
    NoAdapter,     // no adapter at all
    AdapterOff,    // NotReady, "br-connection-adapter-not-powered"
    NotPaired,     // the device is unknown or not paired
    NotListed,     // bluetoothd does not list the device (told as NotPaired, but for a moment after a restart)
    NoSppService,  // "br-connection-profile-unavailable" under any name, or NotAvailable
    OutOfReach,    // "br-connection-page-timeout", "br-connection-timeout", host down, no answer in time
    Refused,       // "br-connection-refused", "br-connection-aborted-by-remote": often busy with another host
    AttemptFailed, // "br-connection-aborted-by-local", "br-connection-create-socket": this side gave up for now
    InProgress,    // InProgress, "br-connection-busy", AlreadyConnected: an attempt or a disconnection is running
    ProfileTaken,  // "UUID already registered": another program holds the SPP profile (another login's, a job's)
    ObjectGone,    // UnknownObject/UnknownMethod on a device or adapter path: it went away; read the objects again
    UnknownLink,   // "br-connection-unknown": also what a scanner that forgot its pairing key answers on 5.66
    KeyMissing,    // "br-connection-key-missing" (5.69 and later): the scanner forgot its pairing key
    NoLink,        // bluetoothd said yes but handed over no link, even after letting go of a stale one
    Starting,      // bluetoothd came back moments ago and lists no adapter or no such device yet
    Busy,          // another of our programs holds the COM number
    ScannerTaken,  // another of our programs holds the same scanner under another COM number
    Stopped,       // the wait was cut short
    Other,         // anything else: final, told with its D-Bus name and text
};
enum class Call { RegisterProfile, ConnectProfile, Other };
Failure classify(Call call, const QString &errorName, const QString &errorMessage);
// ConnectProfile's failure when this side turned down the link bluetoothd handed over during the attempt (no
// descriptor left, no receiver): bluetoothd then answers "br-connection-refused", which is this side's failed attempt,
// never a scanner busy with another host.
Failure afterOwnRefusal(Failure failure);
// Waiting and asking again can mend these. bluetoothd not running is passing only once a download waits for the
// scanner: at start-up it is told at once.
bool isPassing(Failure failure);
// The failure in plain words ("the Bluetooth adapter is off"); empty for Busy, Stopped and Other, whose own text
// says more.
QString plainReason(Failure failure);
// The name a failure travels under between our own programs (the port service's answers), and back.
QString failureName(Failure failure);
Failure failureFromName(const QString &name);

} // namespace Bluez
