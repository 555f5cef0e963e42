// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used by Dravon's window while it waits for a Bluetooth scanner out of reach, against the tests' fake bluetoothd
// (needs python3-dbusmock). Two cases: bluetoothd refuses each connection at once (an attempt every two seconds,
// the most work), and it answers after five seconds, as a real page time-out does. Only Dravon's own process is
// counted (getrusage), from three seconds after the window shows, for the given number of seconds (default 20).
// Run by hand: build/bin/bluetooth_wait_bench [seconds] (offscreen is set here).

#include "configfile.h"
#include "downloadconfig.h"
#include "fakebluez.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString Scanner = QStringLiteral("00:11:22:33:44:55");

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Waited
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
    qsizetype attempts = 0;
    int exitCode = -1;
};

Waited wait(FakeBluez &fake, const QString &config, const QString &backups, int answerAfterMs, int seconds)
{
    fake.ok(QStringLiteral("SetConnectDelay"), {Scanner, uint(answerAfterMs)});
    Waited waited;
    MainWindow window;
    DownloadRun run({config}, backups, window);
    window.connectToRun(run);
    if (!run.startUp()) {
        std::fprintf(stderr, "Dravon did not start: %s\n", qPrintable(run.endSummary()));
        return waited;
    }
    window.show();
    QEventLoop ended;
    QObject::connect(&run, &DownloadRun::finished, &ended, [&](int code) {
        waited.exitCode = code;
        ended.quit();
    });
    double cpuAtStart = 0;
    qsizetype attemptsBefore = 0;
    QElapsedTimer wall;
    QTimer::singleShot(3000, [&] {
        attemptsBefore = fake.connectAttempts(Scanner).size();
        cpuAtStart = cpuSeconds();
        wall.start();
    });
    QTimer::singleShot(3000 + seconds * 1000, [&] {
        waited.cpuSeconds = cpuSeconds() - cpuAtStart;
        waited.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        waited.attempts = fake.connectAttempts(Scanner).size() - attemptsBefore;
        run.stopBySystem(SIGTERM);
    });
    ended.exec();
    return waited;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: bluetooth_wait_bench [seconds]\n");
        return 2;
    }

    QString why;
    FakeBluez fake;
    if (!fake.start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    fake.addAdapter();
    fake.addScanner(Scanner, QStringLiteral("Wand 7"));
    fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, true});
    if (!FakeBluez::useHome(home, "COM1 = 00:11:22:33:44:55\n")) {
        std::fprintf(stderr, "cannot write ports.conf in %s\n", qPrintable(home.path()));
        return 1;
    }
    DownloadConfig config = DownloadConfig::wizardDefaults();
    config.ComPort = "Com-1";
    const QString configPath = home.filePath(QStringLiteral("kovwiz.cfg"));
    if (!writeConfigFile(configPath, config)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(configPath));
        return 1;
    }
    QDir::setCurrent(home.path());

    const struct
    {
        const char *what;
        int answerAfterMs;
    } cases[] = {{"refused at once", 0}, {"page time-out after 5 s", 5000}};
    for (const auto &c : cases) {
        const Waited waited = wait(fake, configPath, home.filePath(QStringLiteral("raw")), c.answerAfterMs, seconds);
        if (waited.wallSeconds <= 0)
            return 1;
        std::printf("Dravon waiting for a scanner out of reach, %s: %.3f s CPU in %.1f s = %.2f %% of a core "
                    "(%lld connection attempts, exit status %d)\n",
                    c.what, waited.cpuSeconds, waited.wallSeconds, 100.0 * waited.cpuSeconds / waited.wallSeconds,
                    static_cast<long long>(waited.attempts), waited.exitCode);
    }
    return 0;
}
