// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "configtweaks.h"
#include "downloadrun.h"
#include "scannersimulator.h"
#include "shorttiming.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

namespace {

// Stands in for the window: records what the run shows, and plays the operator's Esc and the system's signals at a
// chosen moment, from inside the call, as they arrive in the program from a nested wait or an end box.
class RecordingView : public RunView
{
public:
    // The moment: "splash", "record" (the first record shown), "link gone" ("Downloading please wait..." shown once
    // the scanner hung up) or "box" (an end box).
    QString moment;
    // Waits until the scanner has hung up.
    std::function<bool()> linkGone;
    // What happens then, in order: "esc", "SIGTERM", "SIGHUP".
    QStringList stops;
    DownloadRun *run = nullptr;
    QStringList calls;

    void showSplash(int) override { record(QStringLiteral("splash")); }
    bool confirmOverwrite(const QString &) override { return true; }
    void reportRefused(const StartProblem &, const StartFacts &) override { calls << QStringLiteral("refused"); }
    void showWaiting() override { calls << QStringLiteral("waiting"); }

    void showLinkState(LinkState) override {}
    void showStep(Step step) override
    {
        if (step == Step::Downloading && moment == u"link gone") {
            QVERIFY(linkGone());
            stopNow();
        }
    }
    void showVersion(const QByteArray &) override {}
    void clearVersion() override {}
    void setTotal(const QByteArray &) override {}
    void setRecord(const QByteArray &text) override
    {
        if (!text.isEmpty())
            at(QStringLiteral("record"));
    }
    void showPortCaption(int) override {}
    void showOutputFileCaption(const QString &) override {}
    void showProgress(int, int) override {}
    void reportBusyFile(const QString &, const QString &) override { calls << QStringLiteral("busy"); }

    void closeDialogs() override { calls << QStringLiteral("close"); }
    void reportRecordsKept(const CycleResult &, const QString &) override { record(QStringLiteral("kept")); }
    void reportLinkLost(const CycleResult &, const QString &) override { record(QStringLiteral("link lost")); }
    void reportCannotConnect(const QString &) override { record(QStringLiteral("cannot connect")); }
    void finish() override { calls << QStringLiteral("finish"); }

    // The stops of a moment that is not a call of the view, e.g. between the start-up and Timer2.
    void stopNow()
    {
        for (const QString &stop : std::as_const(stops)) {
            if (stop == u"esc")
                run->stopByOperator();
            else
                run->stopBySystem(stop == u"SIGTERM" ? SIGTERM : SIGHUP);
        }
        stops.clear();
    }

private:
    void record(const QString &call)
    {
        calls << call;
        at(call == u"splash" ? call : QStringLiteral("box"));
    }
    void at(const QString &now)
    {
        if (now == moment)
            stopNow();
    }
};

} // namespace

// Dravon's run without a window, against the simulator: which end each way of ending leads to, with its exit status,
// summary and box, when Esc, a signal and a lost link meet, and that the end comes once.
class TestDownloadRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ends_data();
    void ends();

private:
    QTemporaryDir m_locks;
};

void TestDownloadRun::initTestCase()
{
    QVERIFY(m_locks.isValid());
    UucpLock::useFolderForTests(m_locks.path());
}

void TestDownloadRun::ends_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<QString>("moment"); // "started": once startUp() returned, before Timer2
    QTest::addColumn<QStringList>("stops");
    QTest::addColumn<ExitStatus>("status");
    QTest::addColumn<QString>("summary"); // how the summary line begins
    QTest::addColumn<QString>("box");     // the end box shown, if any

    const QStringList two{QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"),
                          QStringLiteral("B2")};
    const QStringList slow{QStringLiteral("--generate"), QStringLiteral("300"),         QStringLiteral("--chunk"),
                           QStringLiteral("40"),         QStringLiteral("--chunk-gap"), QStringLiteral("20")};
    const QStringList cut = two + QStringList{QStringLiteral("--cut-after"), QStringLiteral("1")};
    const QStringList esc{QStringLiteral("esc")};
    const QStringList term{QStringLiteral("SIGTERM")};
    const QString stopped = QStringLiteral("Dravon: stopped by the operator: ");
    const QString bySystem = QStringLiteral("Dravon: stopped by the system (SIGTERM): ");
    const QString lost = QStringLiteral("Dravon: link to the scanner lost (");

    QTest::addRow("done") << two << false << QString() << QStringList() << ExitStatus::Done
                          << QStringLiteral("Dravon: done: 2 of 2 records received") << QString();
    QTest::addRow("no data") << QStringList() << false << QString() << QStringList() << ExitStatus::Done
                             << QStringLiteral("Dravon: no data on the scanner; nothing written; ") << QString();
    QTest::addRow("records kept") << (two + QStringList{QStringLiteral("--count"), QStringLiteral("5")}) << false
                                  << QString() << QStringList() << ExitStatus::RecordsKept
                                  << QStringLiteral("Dravon: incomplete: ") << QStringLiteral("kept");
    QTest::addRow("link lost") << cut << false << QString() << QStringList() << ExitStatus::LinkLost << lost
                               << QStringLiteral("link lost");

    // Before the cycle starts: Timer2 never fires, nothing is sent.
    QTest::addRow("Esc before the cycle")
        << two << false << QStringLiteral("started") << esc << ExitStatus::Stopped << stopped << QString();
    QTest::addRow("signal before the cycle")
        << two << false << QStringLiteral("started") << term << ExitStatus::SystemStopped << bySystem << QString();
    // During the start-up the run has not begun: it ends before its window would show, without a finished().
    QTest::addRow("signal during the start-up")
        << two << true << QStringLiteral("splash") << term << ExitStatus::SystemStopped
        << QStringLiteral("Dravon: nothing downloaded: stopped by the system (SIGTERM); ") << QString();

    // During the download, from inside the cycle's nested waits.
    QTest::addRow("Esc during the download")
        << slow << false << QStringLiteral("record") << esc << ExitStatus::Stopped << stopped << QString();
    QTest::addRow("signal during the download")
        << slow << false << QStringLiteral("record") << term << ExitStatus::SystemStopped << bySystem << QString();
    // The first cause stays.
    QTest::addRow("Esc, then a signal") << slow << false << QStringLiteral("record")
                                        << QStringList{QStringLiteral("esc"), QStringLiteral("SIGTERM")}
                                        << ExitStatus::Stopped << stopped << QString();
    QTest::addRow("a signal, then Esc") << slow << false << QStringLiteral("record")
                                        << QStringList{QStringLiteral("SIGTERM"), QStringLiteral("esc")}
                                        << ExitStatus::SystemStopped << bySystem << QString();
    // The scanner hung up after the first record, and the stop comes before the download noticed: the stop is the
    // end, not a lost link.
    QTest::addRow("Esc as the link goes")
        << cut << false << QStringLiteral("link gone") << esc << ExitStatus::Stopped << stopped << QString();
    QTest::addRow("signal as the link goes")
        << cut << false << QStringLiteral("link gone") << term << ExitStatus::SystemStopped << bySystem << QString();
    // Once the cycle is over its end stands: a stop while its box is up only closes the box.
    QTest::addRow("Esc and a signal during the lost-link box")
        << cut << false << QStringLiteral("box") << QStringList{QStringLiteral("esc"), QStringLiteral("SIGHUP")}
        << ExitStatus::LinkLost << lost << QStringLiteral("link lost");
    QTest::addRow("signal during the records-kept box")
        << (two + QStringList{QStringLiteral("--count"), QStringLiteral("5")}) << false << QStringLiteral("box") << term
        << ExitStatus::RecordsKept << QStringLiteral("Dravon: incomplete: ") << QStringLiteral("kept");
}

void TestDownloadRun::ends()
{
    QFETCH(QStringList, options);
    QFETCH(bool, splash);
    QFETCH(QString, moment);
    QFETCH(QStringList, stops);
    QFETCH(ExitStatus, status);
    QFETCH(QString, summary);
    QFETCH(QString, box);

    ScannerSimulator sim;
    QVERIFY(sim.start(options));
    qputenv("SPP_PORTS_DIR", QFile::encodeName(sim.portsDir()));
    QTemporaryDir work;
    const QString output = work.filePath(QStringLiteral("OUTPUT.TXT"));
    ConfigTweaks tweaks{{&DownloadConfig::OutputFile, QFile::encodeName(output)}};
    if (splash)
        tweaks.append({&DownloadConfig::SplashScreen, FlagCode::On});
    const QString cfg = work.filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(writeConfigFile(cfg, tweaked(DownloadConfig::wizardDefaults(), tweaks)));
    QTemporaryDir backup;

    RecordingView view;
    view.moment = moment;
    view.stops = stops;
    // --cut-after ends the simulator once it hung up.
    view.linkGone = [&sim] { return sim.waitForFinished(10000); };
    DownloadRun run({cfg}, backup.path(), view, shortTiming());
    view.run = &run;
    QSignalSpy finished(&run, &DownloadRun::finished);

    const bool started = run.startUp();
    QCOMPARE(started, moment != u"splash");
    if (started) {
        if (moment == u"started")
            view.stopNow();
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        // Later stops change nothing, and the end comes once.
        run.stopByOperator();
        run.stopBySystem(SIGHUP);
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(status));
        QCOMPARE(view.calls.count(QStringLiteral("finish")), 1);
        QCOMPARE(view.calls.last(), QStringLiteral("finish"));
    } else {
        QVERIFY(finished.isEmpty());
        QVERIFY(!view.calls.contains(QStringLiteral("finish")));
    }
    QVERIFY(view.stops.isEmpty());
    QVERIFY(run.isOver());
    QCOMPARE(run.exitStatus(), status);
    QVERIFY2(run.endSummary().startsWith(summary), qPrintable(run.endSummary()));
    const QStringList boxes{QStringLiteral("kept"), QStringLiteral("link lost"), QStringLiteral("cannot connect")};
    QStringList shown;
    for (const QString &call : std::as_const(view.calls))
        if (boxes.contains(call))
            shown << call;
    QCOMPARE(shown, box.isEmpty() ? QStringList() : QStringList{box});
    // The port, and with it its lock, is given back on every end.
    QCOMPARE(run.isPortOpen(), false);
    QVERIFY(QDir(m_locks.path()).isEmpty());
    sim.stop();
    const QStringList frames = sim.loggedFrames();
    if (moment == u"started" || moment == u"splash")
        QVERIFY2(frames.isEmpty(), qPrintable(frames.join(u'|')));
    // The memory is cleared only on a whole download.
    QCOMPARE(frames.contains(QStringLiteral("BA 05 18")), status == ExitStatus::Done && !options.isEmpty());
}

QTEST_GUILESS_MAIN(TestDownloadRun)
#include "tst_downloadrun.moc"
