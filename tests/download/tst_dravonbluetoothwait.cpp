// SPDX-License-Identifier: GPL-3.0-or-later

#include "comlock.h"
#include "dravonrun.h"
#include "fakebluez.h"
#include "mainwindow.h"
#include "shorttiming.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <optional>

namespace {

const QString Scanner = QStringLiteral("00:11:22:33:44:55");
const QString Waiting = QStringLiteral("Waiting...");
const QString Checking = QStringLiteral("Checking Model and Data...");
const QString NoData = QStringLiteral("No Data present exiting...");
const QString Done = QStringLiteral("Done...   Quit...");

QStringList records()
{
    return {QStringLiteral("--record"),     QStringLiteral("12345;3"),         QStringLiteral("--record"),
            QStringLiteral("67890;1"),      QStringLiteral("--record"),        QStringLiteral("\xb0\x31;2"),
            QStringLiteral("--count-text"), QStringLiteral("Stored recs:  3 ")};
}

// The program's own wait between connection attempts, for the rows that measure it; the gaps are measured on the
// monotonic clock that both the program and the fake bluetoothd use.
void realReconnectDelay(DravonRun &run)
{
    run.timing.OffLineBlinkMs = CycleTiming{}.OffLineBlinkMs;
    run.timing.ReconnectDelayMs = CycleTiming{}.ReconnectDelayMs;
}

double reconnectDelaySeconds()
{
    return CycleTiming{}.ReconnectDelayMs / 1000.0;
}

bool offLineShown(const MainWindow &window)
{
    const auto *offLine = window.findChild<QLabel *>(QStringLiteral("Label1"));
    return offLine && offLine->isVisible();
}

} // namespace

// Dravon on a COM number that ports.conf gives to a paired scanner which is not always there: it waits for the
// scanner, tries the connection again every two seconds, and goes back to waiting when the link goes before anything
// was read. The fake bluetoothd plays bluetoothd and carries the link to the scanner simulator.
class TestDravonBluetoothWait : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void waitsWhileOutOfReachThenDownloads_data();
    void waitsWhileOutOfReachThenDownloads();
    void stopWhileWaitingEndsTheRun_data();
    void stopWhileWaitingEndsTheRun();
    void linkLostBeforeTheDownloadCommandWaitsAgain_data();
    void linkLostBeforeTheDownloadCommandWaitsAgain();
    void linkLostMidDownloadEndsAsOverATty();
    void finalFailureEndsAsAFailedStart_data();
    void finalFailureEndsAsAFailedStart();
    void passingAnswersKeepItWaiting_data();
    void passingAnswersKeepItWaiting();
    void linkLostOnceTheJobIsOverChangesNoEnd_data();
    void linkLostOnceTheJobIsOverChangesNoEnd();
    void bluetoothdRestartIsWaitedThrough_data();
    void bluetoothdRestartIsWaitedThrough();

private:
    struct Outcome
    {
        bool ended = false;
        ExitStatus status = ExitStatus::Done;
        QByteArray output;
        bool outputExists = false;
        QStringList frames;
        QStringList functions;
        QStringList captions;
        bool sawOffLine = false;
        QList<MessageBox::Shown> messages;
        QString summary;
        EndNotice notice;
    };
    // A run with the simulator relayed by the fake; setUp may add a watch.
    Outcome download(const QByteArray &comPort, const QStringList &options,
                     const std::function<void(DravonRun &)> &setUp = {});
    // The same scanner over a pseudo-terminal, for comparison.
    const Outcome &overATty();
    bool claimGivenBack();

    QTemporaryDir m_home;
    FakeBluez m_fake;
    std::optional<Outcome> m_tty;
};

void TestDravonBluetoothWait::initTestCase()
{
    QString why;
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    QVERIFY(FakeBluez::useHome(m_home, "COM5 = 00:11:22:33:44:55\n"));
}

void TestDravonBluetoothWait::init()
{
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Scanner, QStringLiteral("Wand 7")));
}

void TestDravonBluetoothWait::cleanup()
{
    m_fake.stop();
}

TestDravonBluetoothWait::Outcome TestDravonBluetoothWait::download(const QByteArray &comPort,
                                                                   const QStringList &options,
                                                                   const std::function<void(DravonRun &)> &setUp)
{
    DravonRun run(shortTiming());
    run.config.ComPort = comPort;
    run.config.FileHeaderMode = "2";
    run.config.FileHeaderText = "BEGIN";
    run.config.UseQuantity = "1";
    run.config.ClearMemoryOnExit = "1";
    run.beforeStartUp = [&] { m_fake.ok(QStringLiteral("SetScannerTty"), {Scanner, run.simulator().devicePath()}); };
    if (setUp)
        setUp(run);
    Outcome outcome;
    outcome.ended = run.run(options);
    outcome.status = run.exitStatus;
    outcome.output = run.outputBytes();
    outcome.outputExists = run.outputExists();
    outcome.frames = run.frames;
    outcome.functions = run.seenFunctions;
    outcome.captions = run.seenCaptions;
    outcome.sawOffLine = run.sawOffLine;
    outcome.messages = run.messages;
    outcome.summary = run.summary;
    outcome.notice = run.notice;
    return outcome;
}

const TestDravonBluetoothWait::Outcome &TestDravonBluetoothWait::overATty()
{
    if (!m_tty)
        m_tty = download("Com-1", records());
    return *m_tty;
}

bool TestDravonBluetoothWait::claimGivenBack()
{
    // The profile (bluetoothd hears of it a moment later) and the COM number.
    if (m_fake.isRunning() && !QTest::qWaitFor([&] { return m_fake.registrations().isEmpty(); }, 5000))
        return false;
    ComLock lock;
    return lock.acquire(5) == ComLock::Result::Taken;
}

void TestDravonBluetoothWait::bluetoothdRestartIsWaitedThrough_data()
{
    QTest::addColumn<bool>("crash");
    // Stopped by systemd: Release comes first, and the link's end must not end the wait.
    QTest::addRow("stopped cleanly, Release sent") << false;
    QTest::addRow("crashed, no Release") << true;
}

void TestDravonBluetoothWait::bluetoothdRestartIsWaitedThrough()
{
    QFETCH(bool, crash);
    const Outcome tty = overATty();
    QCOMPARE(tty.status, ExitStatus::Done);

    // bluetoothd ends while Dravon waits for the scanner, comes back with no scanner listed yet, and lists it a
    // little later, as a restart does.
    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, true}));
    enum class Stage { Away, Stopped, BackEmpty, Listed } stage = Stage::Away;
    QElapsedTimer sinceBack;
    const Outcome bluetooth = download("Com-5", records(), [&](DravonRun &run) {
        run.watch = [&](MainWindow &) {
            switch (stage) {
            case Stage::Away:
                if (!m_fake.connectAttempts(Scanner).isEmpty() && m_fake.connectAttempts(Scanner).first().ended >= 0) {
                    if (crash)
                        m_fake.crash();
                    else
                        m_fake.stop();
                    stage = Stage::Stopped;
                }
                break;
            case Stage::Stopped: {
                QString why;
                if (m_fake.start(&why) && m_fake.addAdapter()) {
                    sinceBack.start();
                    stage = Stage::BackEmpty;
                }
                break;
            }
            case Stage::BackEmpty:
                // Long enough for an attempt to find no scanner, well within the grace.
                if (sinceBack.elapsed() > 3000 && m_fake.addScanner(Scanner, QStringLiteral("Wand 7")) &&
                    m_fake.ok(QStringLiteral("SetScannerTty"), {Scanner, run.simulator().devicePath()}))
                    stage = Stage::Listed;
                break;
            case Stage::Listed:
                break;
            }
        };
    });
    QVERIFY(bluetooth.ended);
    QCOMPARE(int(stage), int(Stage::Listed));
    QCOMPARE(bluetooth.status, ExitStatus::Done);
    QCOMPARE(bluetooth.messages.size(), 0);
    QCOMPARE(bluetooth.output, tty.output);
    QCOMPARE(m_fake.connectAttempts(Scanner).last().outcome, QStringLiteral("connected"));
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::waitsWhileOutOfReachThenDownloads_data()
{
    QTest::addColumn<bool>("bluetoothdRestarts");
    QTest::addRow("scanner comes after three attempts") << false;
    // bluetoothd let go of the profile (Release) after the first attempt: the port must register it again.
    QTest::addRow("bluetoothd restarted meanwhile") << true;
}

void TestDravonBluetoothWait::waitsWhileOutOfReachThenDownloads()
{
    QFETCH(bool, bluetoothdRestarts);
    const Outcome tty = overATty();
    QCOMPARE(tty.status, ExitStatus::Done);
    QVERIFY(!tty.output.isEmpty());

    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReachFor"), {Scanner, 3u}));
    bool released = false;
    const Outcome bluetooth = download("Com-5", records(), [&](DravonRun &run) {
        realReconnectDelay(run);
        if (!bluetoothdRestarts)
            return;
        run.watch = [&](MainWindow &) {
            const auto attempts = m_fake.connectAttempts(Scanner);
            if (!released && attempts.size() == 1 && attempts.first().ended >= 0)
                released = m_fake.ok(QStringLiteral("ReleaseProfiles"));
        };
    });
    QVERIFY(bluetooth.ended);
    QCOMPARE(bluetooth.status, ExitStatus::Done);
    QCOMPARE(bluetooth.messages.size(), 0);
    QCOMPARE(bluetooth.output, tty.output);
    // Nothing was sent, nor queued to go out later, while there was no link.
    QCOMPARE(bluetooth.frames, tty.frames);
    QVERIFY(bluetooth.frames.contains(QStringLiteral("BA 05 18")));
    // "Waiting..." all along, "Off Line" blinking and the port in the caption, as for a scanner that does not answer.
    QCOMPARE(bluetooth.functions, tty.functions);
    QCOMPARE(bluetooth.functions.first(), Waiting);
    QVERIFY(bluetooth.sawOffLine);
    QVERIFY2(bluetooth.captions.contains(QStringLiteral("Vantorel Com-Port5")),
             qPrintable(bluetooth.captions.join(u'|')));
    QCOMPARE(released, bluetoothdRestarts);

    const auto attempts = m_fake.connectAttempts(Scanner);
    QCOMPARE(attempts.size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempts[i].outcome, QStringLiteral("org.bluez.Error.Failed"));
    QCOMPARE(attempts[3].outcome, QStringLiteral("connected"));
    // Each attempt starts two seconds after the one before failed (a loaded machine is only ever late).
    for (int i = 1; i < attempts.size(); ++i) {
        const double gap = attempts[i].started - attempts[i - 1].ended;
        QVERIFY2(gap >= reconnectDelaySeconds(),
                 qPrintable(QStringLiteral("attempt %1 started %2 s after the one before").arg(i).arg(gap)));
    }
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::stopWhileWaitingEndsTheRun_data()
{
    QTest::addColumn<bool>("slowConnect");
    QTest::addColumn<int>("signal"); // 0: Esc
    QTest::addColumn<ExitStatus>("status");
    QTest::addRow("Esc between attempts") << false << 0 << ExitStatus::Stopped;
    // bluetoothd pages the scanner for seconds; the program must not wait for its answer.
    QTest::addRow("Esc during a slow ConnectProfile") << true << 0 << ExitStatus::Stopped;
    QTest::addRow("SIGTERM during a slow ConnectProfile") << true << int(SIGTERM) << ExitStatus::SystemStopped;
    QTest::addRow("SIGHUP between attempts") << false << int(SIGHUP) << ExitStatus::SystemStopped;
}

void TestDravonBluetoothWait::stopWhileWaitingEndsTheRun()
{
    QFETCH(bool, slowConnect);
    QFETCH(int, signal);
    QFETCH(ExitStatus, status);
    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, true}));
    // bluetoothd answers twenty seconds late: a program that waited for the answer would end only after it.
    if (slowConnect)
        QVERIFY(m_fake.ok(QStringLiteral("SetConnectDelay"), {Scanner, 20000u}));
    bool stopped = false;
    const Outcome outcome = download("Com-5", records(), [&](DravonRun &run) {
        run.watch = [&](MainWindow &window) {
            if (stopped)
                return;
            // The window's own timer runs: the program sleeps in the event loop while bluetoothd has not answered.
            const auto attempts = m_fake.connectAttempts(Scanner);
            const bool moment = slowConnect ? attempts.size() == 1 && attempts.first().outcome == u"pending"
                                            : attempts.size() == 2 && offLineShown(window);
            if (!moment)
                return;
            stopped = true;
            if (signal)
                run.current->stopBySystem(signal);
            else
                QTest::keyClick(&window, Qt::Key_Escape);
        };
    });
    QVERIFY(stopped);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.messages.size(), 0);
    QVERIFY(outcome.frames.isEmpty());
    QVERIFY(!outcome.outputExists);
    if (slowConnect) {
        // Ended before bluetoothd's answer, which is still to come.
        const auto attempts = m_fake.connectAttempts(Scanner);
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(attempts.first().outcome, QStringLiteral("pending"));
    }
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::linkLostBeforeTheDownloadCommandWaitsAgain_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("framesBefore");    // what reached the scanner before the link dropped
    QTest::addColumn<QStringList>("functionsBefore"); // what the window showed before it waited again
    QTest::addRow("during the version query") << QByteArray::fromHex("BA0539") << QStringList() << QStringList();
    QTest::addRow("during the count query")
        << QByteArray::fromHex("BA0517") << QStringList{QStringLiteral("BA 05 39")} << QStringList{Waiting, Checking};
}

void TestDravonBluetoothWait::linkLostBeforeTheDownloadCommandWaitsAgain()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, framesBefore);
    QFETCH(QStringList, functionsBefore);
    const Outcome tty = overATty();
    QCOMPARE(tty.status, ExitStatus::Done);

    // The link drops as the query goes out: the query never reaches the scanner.
    QVERIFY(m_fake.ok(QStringLiteral("SetDropOnFrame"), {Scanner, frame}));
    const Outcome bluetooth = download("Com-5", records(), realReconnectDelay);
    QVERIFY(bluetooth.ended);
    QCOMPARE(bluetooth.status, ExitStatus::Done);
    QCOMPARE(bluetooth.messages.size(), 0);
    QCOMPARE(bluetooth.output, tty.output);
    QCOMPARE(bluetooth.frames, framesBefore + tty.frames);
    QCOMPARE(bluetooth.functions, functionsBefore + tty.functions);
    const auto attempts = m_fake.connectAttempts(Scanner);
    QCOMPARE(attempts.size(), 2);
    QCOMPARE(attempts[1].outcome, QStringLiteral("connected"));
    QVERIFY2(attempts[1].started - attempts[0].ended >= reconnectDelaySeconds(),
             "the next attempt came too soon after the link went");
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::linkLostMidDownloadEndsAsOverATty()
{
    // The scanner vanishes after the first record: the download command had gone out, so this is a lost link.
    const Outcome outcome =
        download("Com-5", records() + QStringList{QStringLiteral("--cut-after"), QStringLiteral("1")});
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.status, ExitStatus::LinkLost);
    QVERIFY(outcome.frames.contains(QStringLiteral("BA 05 16")));
    QVERIFY(!outcome.frames.contains(QStringLiteral("BA 05 18")));
    QVERIFY(outcome.output.startsWith("BEGIN\r\n"));
    QVERIFY2(overATty().output.startsWith(outcome.output), outcome.output.constData());
    QCOMPARE(outcome.messages.size(), 1);
    QVERIFY2(outcome.messages.first().text.contains(QStringLiteral("connection to the scanner was lost")),
             qPrintable(outcome.messages.first().text));
    // No second connection after the download command.
    QCOMPARE(m_fake.connectAttempts(Scanner).size(), 1);
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::finalFailureEndsAsAFailedStart_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("whileWaiting");
    QTest::addColumn<QString>("reason");
    QTest::addRow("no SPP service at the first attempt")
        << QStringLiteral("no SPP") << false << QStringLiteral("offers no SPP service");
    QTest::addRow("adapter switched off while waiting")
        << QStringLiteral("adapter off") << true << QStringLiteral("the Bluetooth adapter is off");
    // bluetoothd stopped while waiting is no final failure: see bluetoothdRestartIsWaitedThrough.
    QTest::addRow("scanner unpaired while waiting")
        << QStringLiteral("removed") << true << QStringLiteral("00:11:22:33:44:55 is not paired");
    QTest::addRow("SPP service gone while waiting")
        << QStringLiteral("no SPP") << true << QStringLiteral("offers no SPP service");
}

void TestDravonBluetoothWait::finalFailureEndsAsAFailedStart()
{
    QFETCH(QString, change);
    QFETCH(bool, whileWaiting);
    QFETCH(QString, reason);
    const auto apply = [&] {
        if (change == u"no SPP")
            return m_fake.ok(
                QStringLiteral("SetConnectError"),
                {Scanner, QStringLiteral("org.bluez.Error.NotAvailable"), QStringLiteral("Not available")});
        if (change == u"adapter off")
            return m_fake.ok(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false});
        return change == u"removed" && m_fake.ok(QStringLiteral("RemoveScanner"), {Scanner});
    };
    if (whileWaiting)
        QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, true}));
    else
        QVERIFY(apply());
    bool changed = false;
    const Outcome outcome = download("Com-5", records(), [&](DravonRun &run) {
        run.watch = [&](MainWindow &window) {
            // Once an attempt failed and the program waits for the next one.
            if (whileWaiting && !changed && offLineShown(window))
                changed = apply();
        };
    });
    QCOMPARE(changed, whileWaiting);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.status, ExitStatus::CannotConnect);
    QCOMPARE(outcome.messages.size(), 1);
    QCOMPARE(outcome.messages.first().title, QStringLiteral("Vantorel"));
    QCOMPARE(outcome.messages.first().text, QStringLiteral("Unable to connect! Try again or verify Port number"));
    QVERIFY2(outcome.messages.first().informative.contains(reason), qPrintable(outcome.messages.first().informative));
    QVERIFY(outcome.frames.isEmpty());
    QVERIFY(!outcome.outputExists);
    QVERIFY2(outcome.summary.startsWith(QStringLiteral("Dravon: nothing downloaded: ")), qPrintable(outcome.summary));
    QCOMPARE(outcome.notice.summary, QStringLiteral("Could not connect to the scanner"));
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::passingAnswersKeepItWaiting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<uint>("times");
    QTest::addColumn<QString>("calls");           // C: ConnectProfile, D: DisconnectProfile, in order
    QTest::addColumn<QList<int>>("waitedBefore"); // the attempts that must start two seconds after a failed one
    QTest::addRow("InProgress, as while the desktop connects")
        << QStringLiteral("org.bluez.Error.InProgress") << QStringLiteral("In Progress") << 1u << QStringLiteral("CC")
        << QList<int>{1};
    QTest::addRow("in progress told under Failed")
        << QStringLiteral("org.bluez.Error.Failed") << QStringLiteral("Operation already in progress") << 2u
        << QStringLiteral("CCC") << QList<int>{1, 2};
    QTest::addRow("AlreadyConnected, mended by giving the link up")
        << QStringLiteral("org.bluez.Error.AlreadyConnected") << QStringLiteral("Already Connected") << 1u
        << QStringLiteral("CDC") << QList<int>{};
    QTest::addRow("AlreadyConnected after giving it up: waited for")
        << QStringLiteral("org.bluez.Error.AlreadyConnected") << QStringLiteral("Already Connected") << 2u
        << QStringLiteral("CDCC") << QList<int>{2};
    QTest::addRow("AlreadyConnected at the next try too: given up once per try")
        << QStringLiteral("org.bluez.Error.AlreadyConnected") << QStringLiteral("Already Connected") << 3u
        << QStringLiteral("CDCCDC") << QList<int>{2};
}

void TestDravonBluetoothWait::passingAnswersKeepItWaiting()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(uint, times);
    QFETCH(QString, calls);
    QFETCH(QList<int>, waitedBefore);
    const Outcome tty = overATty();
    QCOMPARE(tty.status, ExitStatus::Done);

    QVERIFY(m_fake.ok(QStringLiteral("SetConnectErrorFor"), {Scanner, name, message, times}));
    // The rows that measure the wait between attempts wait the program's own time.
    const Outcome bluetooth = download("Com-5", records(), [&](DravonRun &run) {
        if (!waitedBefore.isEmpty())
            realReconnectDelay(run);
    });
    QVERIFY(bluetooth.ended);
    QCOMPARE(bluetooth.status, ExitStatus::Done);
    QCOMPARE(bluetooth.messages.size(), 0);
    QCOMPARE(bluetooth.output, tty.output);
    QCOMPARE(bluetooth.frames, tty.frames);

    QString made;
    for (const QString &call : m_fake.deviceCalls(Scanner)) {
        if (call == u"ConnectProfile")
            made += u'C';
        else if (call == u"DisconnectProfile")
            made += u'D';
    }
    // The run's end gives the link up too, so that bluetoothd lets go of its copy and the scanner can sleep.
    QCOMPARE(made, calls + u'D');
    const auto attempts = m_fake.connectAttempts(Scanner);
    QCOMPARE(attempts.size(), calls.count(u'C'));
    for (int i = 0; i + 1 < attempts.size(); ++i)
        QCOMPARE(attempts[i].outcome, name);
    QCOMPARE(attempts.last().outcome, QStringLiteral("connected"));
    for (const int i : waitedBefore) {
        const double gap = attempts[i].started - attempts[i - 1].ended;
        QVERIFY2(gap >= reconnectDelaySeconds(),
                 qPrintable(QStringLiteral("attempt %1 started %2 s after the one before").arg(i).arg(gap)));
    }
    QVERIFY(claimGivenBack());
}

void TestDravonBluetoothWait::linkLostOnceTheJobIsOverChangesNoEnd_data()
{
    QTest::addColumn<QByteArray>("comPort");
    QTest::addColumn<bool>("withRecords");
    QTest::addRow("Bluetooth link lost during Done") << QByteArray("Com-5") << true;
    QTest::addRow("Bluetooth link lost during No Data") << QByteArray("Com-5") << false;
    QTest::addRow("tty hung up during Done") << QByteArray("Com-1") << true;
    QTest::addRow("tty hung up during No Data") << QByteArray("Com-1") << false;
}

void TestDravonBluetoothWait::linkLostOnceTheJobIsOverChangesNoEnd()
{
    QFETCH(QByteArray, comPort);
    QFETCH(bool, withRecords);
    const QByteArray expectedOutput = withRecords ? overATty().output : QByteArray();
    const QString last = withRecords ? Done : NoData;
    bool switchedOff = false;
    const Outcome outcome = download(comPort, withRecords ? records() : QStringList(), [&](DravonRun &run) {
        // The scanner goes during the program's own last pause, which must outlast the link's loss.
        run.timing.DoneShownMs = CycleTiming{}.DoneShownMs;
        run.timing.NoDataShownMs = CycleTiming{}.NoDataShownMs;
        run.watch = [&](MainWindow &window) {
            if (switchedOff || DravonRun::functionText(window) != last)
                return;
            // The operator switches the scanner off as soon as the window says the job is over.
            if (comPort == "Com-5") {
                switchedOff = m_fake.ok(QStringLiteral("DropLink"), {Scanner});
            } else {
                run.simulator().stop();
                switchedOff = true;
            }
        };
    });
    QVERIFY(switchedOff);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.status, ExitStatus::Done);
    QCOMPARE(outcome.messages.size(), 0);
    QCOMPARE(outcome.functions.last(), last);
    if (withRecords) {
        QCOMPARE(outcome.output, expectedOutput);
        QVERIFY(outcome.frames.contains(QStringLiteral("BA 05 18")));
        QVERIFY2(outcome.summary.startsWith(QStringLiteral("Dravon: done: 3 of 3 records received")) &&
                     outcome.summary.contains(QStringLiteral("; scanner memory cleared; ")),
                 qPrintable(outcome.summary));
        QCOMPARE(outcome.notice.summary, QStringLiteral("Download done"));
    } else {
        QVERIFY(!outcome.outputExists);
        QVERIFY(!outcome.frames.contains(QStringLiteral("BA 05 16")));
        QVERIFY2(outcome.summary.startsWith(QStringLiteral("Dravon: no data on the scanner; nothing written; ")),
                 qPrintable(outcome.summary));
        QCOMPARE(outcome.notice.summary, QStringLiteral("No data on the scanner"));
    }
    QVERIFY(claimGivenBack());
}

QTEST_MAIN(TestDravonBluetoothWait)
#include "tst_dravonbluetoothwait.moc"
