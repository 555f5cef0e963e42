// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include <functional>

class QDBusServiceWatcher;

// A Bluetooth COM number asked of the session's port service (PortService), which holds bluetoothd's one SPP
// registration for every program. The service is started by D-Bus activation; where the bus knows no such service
// (the build tree, the tests) it is started from this program's own folder, and waited for at most 2 s.
//
// When there is no service to be had, the claim fails with Failure::Other and serviceMissing() is true: the caller
// links in this process instead (BluetoothLink).
class PortServiceClient : public BluetoothPort
{
    Q_OBJECT
public:
    explicit PortServiceClient(const QDBusConnection &session, QObject *parent = nullptr);
    ~PortServiceClient() override;

    // Whether this process has a session bus to ask on. Without DBUS_SESSION_BUS_ADDRESS (a cron or ssh job), the
    // user's own bus at $XDG_RUNTIME_DIR/bus is taken, where there is one (adoptUserBus).
    static bool sessionBusAvailable();
    // Points DBUS_SESSION_BUS_ADDRESS at the user's bus when it is unset and the user has one; before the session bus
    // is first used, as Qt reads the variable then.
    static void adoptUserBus();
    // The program started with --serve when the bus cannot activate the service; by default zorvalinex-ports beside
    // this program, or in the build tree's bin folder beside a test's.
    static QString serverProgram();

    void claim(int portNumber, const QString &address) override;
    void connectLink() override;
    void cancel() override;
    void release() override;

    bool serviceMissing() const { return m_serviceMissing; }

private Q_SLOTS:
    void onLinkEnded(uint port);

private:
    void ensureService(quint64 step, std::function<void()> then);
    void sendClaim(quint64 step, bool mayRetry);
    // After the service ended under a held number: the number claimed again from a new service, quietly.
    void claimAgain();
    void call(quint64 step, const QString &method, const QVariantList &args,
              std::function<void(const QDBusMessage &)> then);
    bool takeFacts(const QDBusMessage &reply);
    void askForLink(quint64 step);

    QDBusConnection m_session;
    QDBusServiceWatcher *m_watcher = nullptr;
    QTimer m_startLimit;
    std::function<void()> m_whenStarted;
    std::function<void()> m_whenBack; // claimAgain(), once a service started for it is on the bus
    quint64 m_step = 0;
    int m_portNumber = 0;
    QString m_address;
    bool m_serviceMissing = false;
    bool m_claimSent = false; // a Claim went out that no Release has taken back
};
