// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A bluetoothd for the tests: python-dbusmock with the template fakebluez.py, on a private message bus that the
// process takes as its system bus (DBUS_SYSTEM_BUS_ADDRESS). The bus is started once per test program, because Qt
// keeps its system bus connection for the life of the process; the fake itself comes and goes with each object.
// Without python3-dbusmock, start() fails and says so: these tests never skip.
class FakeBluez
{
public:
    // One ConnectProfile call, on the fake's monotonic clock in seconds.
    struct ConnectAttempt
    {
        double started = 0;
        double ended = -1; // -1 while unanswered
        QString outcome;   // "connected", the error's name, or "pending"
    };

    FakeBluez();
    ~FakeBluez();
    FakeBluez(const FakeBluez &) = delete;
    FakeBluez &operator=(const FakeBluez &) = delete;

    // Points the process's system bus at the private one (starting it on first use). Call before anything of the
    // program's touches the system bus; false with the reason in *why.
    static bool useBus(QString *why);
    // Points the user's configuration and runtime folders into home (config/, runtime/), and writes portsConf as
    // the user's ports.conf there when it is given; false when it cannot be written.
    static bool useHome(const QTemporaryDir &home, const QByteArray &portsConf = {});
    // Starts the fake and waits until it owns org.bluez on the bus.
    bool start(QString *why);
    // The fake stops as bluetoothd does when systemd stops it (Release to every registered profile first); it is
    // gone from the bus once this returns.
    void stop();
    // The fake dies as a crashed bluetoothd does: no Release, the registrations simply gone.
    void crash();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // A method of org.bluez.Mock (see fakebluez.py); the reply, an error message on failure.
    QDBusMessage call(const QString &method, const QVariantList &args = {});
    bool ok(const QString &method, const QVariantList &args = {});

    bool addAdapter(const QString &name = QStringLiteral("hci0"), const QString &alias = QStringLiteral("desk"));
    // A scanner as pairing leaves it, on hci0.
    bool addScanner(const QString &address, const QString &alias, bool paired = true, bool spp = true);
    // The scanner's end of the link, for the test to play the scanner; -1 when there is none.
    int takeScannerEnd(const QString &address);
    // The methods the fake's device object was called with, in order.
    QStringList deviceCalls(const QString &address);
    // Every ConnectProfile call for the scanner so far, in order.
    QList<ConnectAttempt> connectAttempts(const QString &address);
    // Holders of each registered UUID: "uuid sender path".
    QStringList registrations();
    // Another program on the bus takes the SPP profile.
    bool registerSppElsewhere();

    QString log() const;

private:
    void end(bool crash);

    QTemporaryDir m_dir;
    QProcess m_process;
};
