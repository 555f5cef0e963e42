// SPDX-License-Identifier: GPL-3.0-or-later
// The Bluetooth port against the fake bluetoothd of the tests (needs python3-dbusmock):
//  - from bluetoothd's NewConnection call to the first frame written on the handed-over socket, and the whole
//    open, in this process (no session bus) and through the session's port service (a session bus of its own);
//  - the port service's CPU while it idles with a port held;
//  - the window Scanner ports listing 50 paired scanners, from its creation to a full table.
// Run by hand: build/bin/bluetooth_bench (offscreen is set here); it runs itself again with --service for the port
// service's part, since a process keeps the session bus it first found.

#include "fakebluez.h"
#include "scannerportswindow.h"
#include "serialport.h"
#include "sessionbus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The system's monotonic clock, which the fake's time.monotonic() reads too, so the two processes' times compare.
double monotonicClock()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double lastHandOver(const QString &log)
{
    static const QRegularExpression line(QStringLiteral("NewConnection at ([0-9.]+)"));
    double last = 0;
    for (auto it = line.globalMatch(log); it.hasNext();)
        last = it.next().captured(1).toDouble();
    return last;
}

// CPU time (user + system) a process used so far, in clock ticks, from /proc/<pid>/stat.
long long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Opens COM1.. for the scanners, has each scanner's end send 4 MiB and reads them on the ports; MiB/s for each.
QList<double> streamMiBPerSecond(FakeBluez &fake, const QStringList &scanners)
{
    constexpr qint64 Total = 4 * 1024 * 1024;
    QList<std::shared_ptr<SerialPort>> ports;
    QList<int> ends;
    for (int i = 0; i < scanners.size(); ++i) {
        auto port = std::make_shared<SerialPort>();
        port->setPortNumber(i + 1);
        if (!port->openPort())
            return {};
        ports << port;
        const int end = fake.takeScannerEnd(scanners[i]);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ends << end;
    }
    const QByteArray chunk(16384, 'x');
    QList<qint64> sent(scanners.size(), 0), received(scanners.size(), 0);
    QList<double> seconds(scanners.size(), 0);
    QElapsedTimer clock;
    clock.start();
    for (bool busy = true; busy;) {
        busy = false;
        for (int i = 0; i < scanners.size(); ++i) {
            if (received[i] >= Total)
                continue;
            busy = true;
            if (sent[i] < Total) {
                const ssize_t n = ::write(ends[i], chunk.constData(), chunk.size());
                if (n > 0)
                    sent[i] += n;
            }
            ports[i]->waitForReadyRead(1);
            received[i] += ports[i]->takeInput().size();
            if (received[i] >= Total)
                seconds[i] = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        }
    }
    QList<double> rates;
    for (int i = 0; i < scanners.size(); ++i) {
        ::close(ends[i]);
        ports[i]->closePort();
        rates << (Total / (1024.0 * 1024.0)) / seconds[i];
    }
    return rates;
}

void report(const char *what, QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.2f ms, max %.2f ms (%lld runs)\n", what, ms[ms.size() / 2], ms.last(),
                static_cast<long long>(ms.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    QApplication app(argc, argv);
    QString why;
    FakeBluez fake;
    if (!fake.start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    fake.addAdapter();
    const QString scanner = QStringLiteral("00:11:22:33:44:55");
    fake.addScanner(scanner, QStringLiteral("Wand 7"));
    const QString second = QStringLiteral("00:11:22:33:44:66");
    fake.addScanner(second, QStringLiteral("Wand 8"));
    if (!FakeBluez::useHome(home, "COM1 = 00:11:22:33:44:55\nCOM2 = 00:11:22:33:44:66\n")) {
        std::fprintf(stderr, "cannot write ports.conf in %s\n", qPrintable(home.path()));
        return 1;
    }

    const bool viaService = app.arguments().contains(QStringLiteral("--service"));
    QList<double> handOver;
    QList<double> opening;
    SerialPort port;
    port.setPortNumber(1);
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!port.openPort()) {
            std::fprintf(stderr, "%s\n", qPrintable(port.errorText()));
            return 1;
        }
        opening.append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        port.sendBytes(QByteArray::fromHex("BA0539"));
        const double sent = monotonicClock();
        handOver.append((sent - lastHandOver(fake.log())) * 1000.0);
        port.closePort();
    }
    report(viaService ? "Through the port service: NewConnection to first frame sent"
                      : "In this process: NewConnection to first frame sent",
           handOver);
    // The first open through the service includes starting it; the median leaves that out.
    report(viaService ? "Through the port service: whole open (claim and link)" : "In this process: whole open",
           opening);
    if (viaService) {
        // Idle with a port held: the service waits on its sockets, so it should use no CPU at all.
        if (!port.openPort())
            return 1;
        const qint64 service =
            QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.zorvalinex.Ports1")).value();
        const long long before = cpuTicks(service);
        QTest::qWait(5000);
        const long long after = cpuTicks(service);
        std::printf("Port service idle for 5 s with a port held: %lld clock ticks of CPU (%ld a second)\n",
                    after - before, ::sysconf(_SC_CLK_TCK));
        port.closePort();
        // Downloads at once: each scanner sends 4 MiB as fast as the link takes it, alone and then two together.
        const double alone = streamMiBPerSecond(fake, {scanner}).value(0);
        const QList<double> together = streamMiBPerSecond(fake, {scanner, second});
        std::printf("Through the port service: one stream alone %.1f MiB/s; two at once %.1f and %.1f MiB/s\n", alone,
                    together.value(0), together.value(1));
        return 0;
    }
    {
        // The same through the port service, in a process of its own on a session bus of its own.
        SessionBus session;
        if (!session.start(&why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        QProcess again;
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--service")});
        again.waitForFinished(-1);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    for (int i = 0; i < 50; ++i)
        fake.addScanner(QStringLiteral("10:00:00:00:00:%1").arg(i, 2, 16, QLatin1Char('0')).toUpper(),
                        QStringLiteral("Scanner %1").arg(i, 2, 10, QLatin1Char('0')));
    QList<double> listing;
    QList<double> refresh;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer clock;
        clock.start();
        ScannerPortsWindow window;
        window.show();
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("scanners"));
        while (table->rowCount() < 51)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        listing.append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        window.refresh();
        refresh.append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    report("Scanner ports window, 51 paired devices listed from its creation", listing);
    report("Scanner ports window, one refresh of 51 rows", refresh);
    return 0;
}
