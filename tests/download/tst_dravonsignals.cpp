// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "scannersimulator.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Dravon as a process, ended by the system as at logout or shutdown: the run must end as Esc ends it, and say so.
class TestDravonSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endedBySystemEndsLikeEsc_data();
    void endedBySystemEndsLikeEsc();
};

void TestDravonSignals::endedBySystemEndsLikeEsc_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QString midway = QStringLiteral("Dravon: stopped by the system (%1): ");
    QTest::addRow("SIGTERM in the middle of the download")
        << int(SIGTERM) << QStringLiteral("download") << 7 << midway.arg(QStringLiteral("SIGTERM"));
    QTest::addRow("SIGHUP in the middle of the download")
        << int(SIGHUP) << QStringLiteral("download") << 7 << midway.arg(QStringLiteral("SIGHUP"));
    // Before the window shows, the overwrite question is up and runs its own event loop.
    QTest::addRow("SIGTERM while the overwrite question is up")
        << int(SIGTERM) << QStringLiteral("question") << 7
        << QStringLiteral("Dravon: nothing downloaded: stopped by the system (SIGTERM); ");
    // The run is over and its box says why the records were kept: that end is not turned into the system's.
    QTest::addRow("SIGTERM while the records-kept box is up keeps the run's own end")
        << int(SIGTERM) << QStringLiteral("end box") << 3
        << QStringLiteral("Dravon: incomplete: 300 of 301 records received, 300 lines written to ");
}

void TestDravonSignals::endedBySystemEndsLikeEsc()
{
    QFETCH(int, signal);
    QFETCH(QString, when);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const bool duringQuestion = when == QLatin1String("question");

    QTemporaryDir work, locks, home;
    QVERIFY(work.isValid() && locks.isValid() && home.isValid());
    DownloadConfig config = DownloadConfig::wizardDefaults();
    const QString output = work.filePath(QStringLiteral("OUTPUT.TXT"));
    if (duringQuestion) {
        config.ExistingFileAction = ExistingFileCode::Ask;
        QVERIFY(TestFiles::write(output, "OLD\r\n"));
    }
    QVERIFY(writeConfigFile(work.filePath(QStringLiteral("kovwiz.cfg")), config));

    // A slow stream, so that the signal lands in the middle of it.
    QStringList options{QStringLiteral("--generate"), QStringLiteral("300"),         QStringLiteral("--chunk"),
                        QStringLiteral("40"),         QStringLiteral("--chunk-gap"), QStringLiteral("20")};
    if (when == QLatin1String("end box"))
        options << QStringLiteral("--count") << QStringLiteral("301");
    ScannerSimulator sim;
    QVERIFY(sim.start(options));
    QProcess dravon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SPP_PORTS_DIR"), sim.portsDir());
    env.insert(QStringLiteral("SPP_LOCK_DIR"), locks.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    dravon.setProcessEnvironment(env);
    dravon.setWorkingDirectory(work.path());
    dravon.start(QStringLiteral(DRAVON_PATH), {});
    QVERIFY(dravon.waitForStarted());

    if (duringQuestion) {
        // The port's lock file shows that the port is open; the question comes next, before any frame.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(locks.path()).isEmpty(), 10000);
    } else if (when == QLatin1String("end box")) {
        // The end line is the last thing written before the box.
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::read(output).endsWith("<EOT>\r\n"), 30000);
    } else {
        QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 16"), 20000));
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::read(output).count('\n') >= 3, 20000);
    }
    QVERIFY(::kill(pid_t(dravon.processId()), signal) == 0);
    QVERIFY(dravon.waitForFinished(20000));

    QCOMPARE(dravon.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dravon.exitCode(), exitCode);
    const QString summary = QString::fromLocal8Bit(dravon.readAllStandardError()).trimmed().split(u'\n').last();
    QVERIFY2(summary.startsWith(says), qPrintable(summary));
    // The run log keeps the same line, after its time stamp.
    const QByteArray log = TestFiles::read(home.filePath(QStringLiteral("state/zorvalinex/dravon.log")));
    QVERIFY2(log.trimmed().endsWith(summary.toLocal8Bit()), log.constData());
    // The lock file went with the port.
    QVERIFY(QDir(locks.path()).isEmpty());

    sim.stop();
    QVERIFY(!sim.loggedFrames().contains(QStringLiteral("BA 05 18")));
    const QByteArray file = TestFiles::read(output);
    if (duringQuestion) {
        QVERIFY(sim.loggedFrames().isEmpty());
        QCOMPARE(file, QByteArray("OLD\r\n"));
        return;
    }
    QVERIFY2(summary.contains(QStringLiteral("; scanner memory kept")), qPrintable(summary));
    // Whole lines only; a run cut short is not finished as if complete.
    QVERIFY2(file.endsWith("\r\n"), file.right(40).constData());
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast();
    if (when == QLatin1String("end box")) {
        QCOMPARE(lines.size(), 301);
        QCOMPARE(lines.takeLast(), QByteArray("<EOT>\r"));
    } else {
        QVERIFY(lines.size() >= 3);
        QVERIFY(lines.size() < 300);
    }
    static const QRegularExpression whole(QStringLiteral("^8001234\\d{6}[A-Z]{2,12}\\|\r$"));
    for (const QByteArray &line : std::as_const(lines))
        QVERIFY2(whole.match(QString::fromLatin1(line)).hasMatch(), line.constData());
}

QTEST_GUILESS_MAIN(TestDravonSignals)
#include "tst_dravonsignals.moc"
