// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class SppProfileObject;

// The one registration of the SPP client profile with bluetoothd, for every link of this process. bluetoothd allows
// one registration of a UUID on the whole system and hands every SPP link to it, so links to several scanners share
// it: NewConnection is dispatched by device path to the link that claimed the device.
//
// It follows bluetoothd on the bus: when bluetoothd ends or restarts, every registration is gone without Release,
// so the next use registers again. Registered only while a device is claimed. Only the owner of org.bluez may call the
// profile object.
class SppRegistration : public QObject
{
    Q_OBJECT
public:
    explicit SppRegistration(const QDBusConnection &bus, QObject *parent = nullptr);
    ~SppRegistration() override;

    // The registration of this process's system bus connection, made on first use.
    static SppRegistration &forSystemBus();

    QDBusConnection bus() const { return m_bus; }
    bool isRegistered() const { return m_registered; }
    // Registers unless registered; done gets the D-Bus error reply on failure, an empty message on success.
    void ensureRegistered(std::function<void(const QDBusMessage &error)> done);
    // Milliseconds since bluetoothd last came onto the bus while we watched; -1 when it never did (it was there).
    qint64 msSinceBluezReturned() const;

    // The device's links go to this receiver: it returns true when it takes the socket (a dup of its own), false to
    // refuse it. One receiver per device.
    using SocketReceiver = std::function<bool(int fd)>;
    void claimDevice(const QString &devicePath, QObject *owner, SocketReceiver receiver);
    void unclaimDevice(const QString &devicePath, QObject *owner);
    // How many links bluetoothd handed over for the device were turned down here, since this registration began.
    quint64 refusalsOf(const QString &devicePath) const { return m_refusals.value(devicePath); }
    // Asks bluetoothd to let go of the device's SPP link (DisconnectProfile); done, if given, when it answered.
    void disconnectDevice(const QString &devicePath, std::function<void()> done = {});

Q_SIGNALS:
    // bluetoothd asks to let go of the device's link, or left the bus (then for every device with a receiver).
    void linkEnded(const QString &devicePath);
    void bluezGone();

private:
    friend class SppProfileObject;
    bool fromBluez(const QString &sender) const;
    void onNewConnection(const QString &devicePath, int fd, bool &taken);
    void onOwnerChanged(const QString &newOwner);
    void unregister();

    QDBusConnection m_bus;
    SppProfileObject *m_object = nullptr;
    QString m_path;
    bool m_exported = false;
    bool m_registered = false;
    bool m_registering = false;
    QList<std::function<void(const QDBusMessage &)>> m_waiting;
    QString m_bluezOwner;
    QElapsedTimer m_bluezReturned;
    struct Claim
    {
        QObject *owner = nullptr;
        SocketReceiver receiver;
    };
    QHash<QString, Claim> m_claims;
    QHash<QString, quint64> m_refusals;
};
