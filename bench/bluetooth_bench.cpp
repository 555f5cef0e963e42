// SPDX-License-Identifier: GPL-3.0-or-later
// The Bluetooth port against the fake bluetoothd of the tests (needs python3-dbusmock):
//  - from bluetoothd's NewConnection call to the first frame written on the handed-over socket;
//  - the window Scanner ports listing 50 paired scanners, from its creation to a full table.
// Run by hand: build/bin/bluetooth_bench (offscreen is set here).

#include "fakebluez.h"
#include "scannerportswindow.h"
#include "serialport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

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
    if (!FakeBluez::useHome(home, "COM1 = 00:11:22:33:44:55\n")) {
        std::fprintf(stderr, "cannot write ports.conf in %s\n", qPrintable(home.path()));
        return 1;
    }

    QList<double> handOver;
    SerialPort port;
    port.setPortNumber(1);
    for (int run = 0; run < 50; ++run) {
        if (!port.openPort()) {
            std::fprintf(stderr, "%s\n", qPrintable(port.errorText()));
            return 1;
        }
        port.sendBytes(QByteArray::fromHex("BA0539"));
        const double sent = monotonicClock();
        handOver.append((sent - lastHandOver(fake.log())) * 1000.0);
        port.closePort();
    }
    report("NewConnection to first frame sent", handOver);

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
