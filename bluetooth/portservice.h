// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

class BluetoothLink;
class QDBusServiceWatcher;
class SppRegistration;

// The session's Bluetooth ports: one process holds bluetoothd's single SPP client registration and hands each of
// the suite's programs the link for its COM number, so that several programs and several scanners work at once.
// bluetoothd's own OBEX daemon serves its clients the same way.
//
// On the session bus as org.zorvalinex.Ports1: its calls, answers and lifetime are told in portserviceprotocol.h.
// Each COM number has one holder at a time; a caller that leaves the bus frees its numbers and links at once. The
// service ends by itself after about a minute with no holder.
class PortService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zorvalinex.Ports1")
public:
    PortService(const QDBusConnection &session, SppRegistration &registration, QObject *parent = nullptr);
    ~PortService() override;

    // Exports the object and takes the name; false (with why) when it cannot, e.g. another service runs already.
    bool start(QString *why);
    void setIdleLimit(int ms) { m_idle.setInterval(ms); }

public Q_SLOTS:
    // Takes COM port for the caller: the scanner's facts, or "failure" and its facts (a{sv}).
    Q_SCRIPTABLE QVariantMap Claim(uint port, const QString &address);
    // Asks for the claimed port's link: "failure" "None" when it is ready for TakeLink.
    Q_SCRIPTABLE QVariantMap Connect(uint port);
    // The connected socket, once; ours is closed as it leaves.
    Q_SCRIPTABLE QDBusUnixFileDescriptor TakeLink(uint port);
    Q_SCRIPTABLE void Release(uint port);
    // PortServiceProtocol::Holding::toLine() for each held COM number, for the set-up check.
    Q_SCRIPTABLE QStringList Holders();

Q_SIGNALS:
    // bluetoothd ended the port's link, or left the bus.
    Q_SCRIPTABLE void LinkEnded(uint port);
    // Nothing held for the idle limit: time to end.
    void idle();

private:
    struct Holder
    {
        QString caller; // unique bus name
        qint64 pid = 0;
        QString program;
        QString address;
        BluetoothLink *link = nullptr;
        QDBusMessage pending; // the Claim or Connect being answered
        bool claiming = false;
        int socket = -1; // connected, not yet taken
        bool linked = false;
    };
    void onLinkFinished(uint port);
    void dropHolder(uint port);
    void onCallerGone(const QString &caller);
    // Stops watching a caller that holds nothing (any more).
    void forgetCallerUnlessHolding(const QString &caller);
    void restartIdle();
    QVariantMap factsOf(const Holder &holder) const;

    QDBusConnection m_session;
    SppRegistration &m_registration;
    QMap<uint, Holder> m_holders;
    QDBusServiceWatcher *m_callers = nullptr;
    QTimer m_idle;
    bool m_nameHeld = false; // given up just before the end
};
