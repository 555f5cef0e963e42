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

    const Device *device(const QString &address) const;
    const Adapter *adapter(const QString &path) const;
    QList<Device> pairedDevices() const;
};

// What a failed call means for the operator. The names vary between BlueZ versions, so the message text counts too.
enum class Failure {
    NotRunning,       // no bluetoothd on the bus (or no system bus)
    AdapterOff,       // NotReady
    NotPaired,        // the device is unknown
    NoSppService,     // "br-connection-profile-unavailable" under any name, or NotAvailable
    OutOfReach,       // page time-out, host down, no answer in time
    ProfileTaken,     // "UUID already registered": another program holds the SPP profile
    InProgress,       // a connection attempt is already running (the desktop's own, say)
    AlreadyConnected, // bluetoothd holds a link to the device already: a stale one, or through another profile
    Other,
};
enum class Call { RegisterProfile, ConnectProfile, Other };
Failure classify(Call call, const QString &errorName, const QString &errorMessage);

} // namespace Bluez
