// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "dravonrun.h"
#include "mainwindow.h"
#include "processname.h"
#include "shorttiming.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

// What happens before the first scanner query: the port, the existing file, the separators, Esc.
class TestDravonStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is a start that must be refused with CannotConnect before any window or frame. Rows
    // whose text is the fixed "Try again" line also get the hint about Scanner ports checked at
    // the end; the two settings rows carry their own text, which quotes the faulty value from
    // kovwiz.cfg.
    void refusedStartEndsWithOneMessage_data();
    void refusedStartEndsWithOneMessage();
    void declinedOverwriteTouchesNothing();
    void escWhileWaitingEndsBeforeAnyTraffic();
    void windowAtStart();
    void splashScreenComesFirst();
    void systemStopClosesOnlyThisWindowsDialogs();
    void damagedSettingsAreNamed();
};

void TestDravonStartup::refusedStartEndsWithOneMessage_data()
{
    QTest::addColumn<QByteArray>("comPort");
    QTest::addColumn<QByteArray>("baudRate");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<bool>("lockedByOther");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    const QString unable = QStringLiteral("Unable to connect! Try again or verify Port number");
    QTest::addRow("no such port") << QByteArray("Com-7") << QByteArray("9600") << QByteArray("124") << false << unable
                                  << QStringLiteral("COM7: it does not exist");
    // The lock names the test's parent process, a live process other than the test itself, and the
    // expected detail asks programNameOf for that same pid, so the row holds whatever program
    // started the test.
    QTest::addRow("terminal program holding the port is ignored")
        << QByteArray("Com-1") << QByteArray("9600") << QByteArray("124") << true << unable
        << QStringLiteral(") is busy with %1 (process %2)").arg(programNameOf(::getppid())).arg(::getppid());
    // The port itself opens here; only the separator code is refused, and the detail quotes the
    // field with its value.
    QTest::addRow("separator code above 255, although the port opened")
        << QByteArray("Com-1") << QByteArray("9600") << QByteArray("300") << false << unable
        << QStringLiteral("FieldSeparatorChar \"300\"");
    QTest::addRow("COM1 gives port number 0")
        << QByteArray("COM1") << QByteArray("9600") << QByteArray("124") << false
        << QStringLiteral("Unable to connect! The Com Port \"COM1\" in kovwiz.cfg names no port number.")
        << QStringLiteral("kovwiz.cfg");
    QTest::addRow("BAUD rate the line cannot take")
        << QByteArray("Com-1") << QByteArray("12345") << QByteArray("124") << false
        << QStringLiteral("Unable to connect! The BAUD rate \"12345\" in kovwiz.cfg cannot be used.")
        << QStringLiteral("kovwiz.cfg");
}

void TestDravonStartup::refusedStartEndsWithOneMessage()
{
    QFETCH(QByteArray, comPort);
    QFETCH(QByteArray, baudRate);
    QFETCH(QByteArray, separator);
    QFETCH(bool, lockedByOther);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    // Every row starts from the harness's configuration and overwrites only the port, the BAUD
    // rate and the separator.
    DravonRun run(shortTiming());
    run.config.ComPort = comPort;
    run.config.BaudRate = baudRate;
    run.config.FieldSeparatorChar = separator;
    if (lockedByOther) {
        // A terminal program that has the port open and says so in the lock file, as minicom does.
        run.beforeStartUp = [&run] {
            const QString device = TestFiles::realPath(run.simulator().devicePath());
            const QString lock = run.lockDir() + QLatin1Char('/') + UucpLock::fileNameFor(device);
            QVERIFY(TestFiles::write(lock, QByteArray::number(::getppid()).rightJustified(10, ' ') + '\n'));
        };
    }
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::CannotConnect);
    QVERIFY(!run.windowShown);
    // One box only: a refused start must not stack a second message on the first.
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages.first().title, QStringLiteral("Vantorel"));
    QCOMPARE(run.messageText(), text);
    // Started from the desktop nobody reads standard error: the box itself says what was tried and why it failed.
    QVERIFY2(run.messageDetail().contains(detail), qPrintable(run.messageDetail()));
    // The fixed text says only "verify": its detail names where to see what to verify, on the desktop and in a
    // terminal.
    if (text == QStringLiteral("Unable to connect! Try again or verify Port number"))
        QVERIFY2(run.messageDetail().endsWith(QStringLiteral("\nOpen Scanner ports and press Check set-up to see what "
                                                             "is wrong (or run zorvalinex-check in a terminal).")),
                 qPrintable(run.messageDetail()));
    // The desktop notice has the same summary for every kind of refusal; its body is what
    // tst_endnotice checks.
    QCOMPARE(run.notice.summary, QStringLiteral("Could not connect to the scanner"));
    // No frame was sent and no output file was created: the refusal comes before both.
    QVERIFY(run.frames.isEmpty());
    QVERIFY(!run.outputExists());
}

// With ExistingFileAction set to Ask and a scripted "No", the old output file must come through
// byte for byte and the port must see no traffic.
void TestDravonStartup::declinedOverwriteTouchesNothing()
{
    DravonRun run(shortTiming());
    run.config.ExistingFileAction = ExistingFileCode::Ask;
    // The scripted answers are given to the question boxes; one answer is enough since only one
    // question comes.
    run.answers = {MessageBox::Answer::No};
    QFile old(run.workDir() + QStringLiteral("/OUTPUT.TXT"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("OLD\r\n");
    old.close();
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Declined);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY(run.messages.first().question);
    QCOMPARE(run.messages.first().title, QStringLiteral("Vantorel"));
    QCOMPARE(run.messageText(), QStringLiteral("File exists! Overwrite ?"));
    // The informative line gives the full path, so the operator knows which file would be
    // overwritten.
    QCOMPARE(run.messages.first().informative, QStringLiteral("Output file: ") + run.outputPath());
    QVERIFY(!run.windowShown);
    QCOMPARE(run.outputBytes(), QByteArray("OLD\r\n"));
    QVERIFY(run.frames.isEmpty());
    // The operator's own answer: nothing to tell afterwards.
    QVERIFY(!run.notice.wanted());
}

void TestDravonStartup::escWhileWaitingEndsBeforeAnyTraffic()
{
    DravonRun run(shortTiming());
    // The default start delay replaces the short one, so the window stays in its wait long enough
    // for Esc to land before the first query.
    run.timing.StartDelayMs = CycleTiming{}.StartDelayMs;
    bool pressed = false;
    run.watch = [&](MainWindow &window) {
        // watch may be called more than once; the flag keeps it to one key press.
        if (!pressed) {
            pressed = true;
            // Esc reaches the window whichever child has the focus.
            QTest::keyClick(window.findChild<QLabel *>(QStringLiteral("Label4")), Qt::Key_Escape);
        }
    };
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}, 5000));
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
    // Ended during the wait, the run sent no frame, and Esc being the operator's own end, there is
    // no notice.
    QVERIFY(run.frames.isEmpty());
    QVERIFY(!run.notice.wanted());
}

// The first watch call records the window as it stands, then presses Esc so the run ends; all
// checks are made after run() returns.
void TestDravonStartup::windowAtStart()
{
    DravonRun run(shortTiming());
    run.timing.StartDelayMs = CycleTiming{}.StartDelayMs;
    QStringList visible, texts;
    QString title, function;
    QSize size;
    run.watch = [&](MainWindow &window) {
        // Once a title is recorded, later calls do nothing, so the lists are not filled twice.
        if (!title.isEmpty())
            return;
        title = window.windowTitle();
        for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5"})
            texts << window.findChild<QGroupBox *>(QLatin1String(name))->title();
        for (const char *name : {"Label1", "Label2"})
            texts << window.findChild<QLabel *>(QLatin1String(name))->text();
        size = window.size();
        function = DravonRun::functionText(window);
        // Several labels may carry the name Label6; each visible one adds an entry, so the
        // comparison below demands exactly one visible step text.
        for (const QLabel *step : window.findChildren<QLabel *>(QStringLiteral("Label6")))
            if (step->isVisible())
                visible << QStringLiteral("Label6");
        for (const char *name : {"Label1", "Label2"})
            if (window.findChild<QLabel *>(QLatin1String(name))->isVisible())
                visible << QLatin1String(name);
        QTest::keyClick(&window, Qt::Key_Escape);
    };
    QVERIFY(run.run({}, 5000));
    QCOMPARE(title, QStringLiteral("ZORVALINEX  SPP  VANTOREL 5.0"));
    QCOMPARE(size, QSize(367, 304));
    QCOMPARE(function, QStringLiteral("Waiting..."));
    // The five group box titles come first in Frame order, then the texts of Label1 and Label2.
    QCOMPARE(texts, (QStringList{QStringLiteral("Status"), QStringLiteral("Version name"), QStringLiteral("Records"),
                                 QStringLiteral("Record"), QStringLiteral("Function"), QStringLiteral("Off Line"),
                                 QStringLiteral("On Line")}));
    // Neither status label yet, and one step text.
    QCOMPARE(visible, QStringList{QStringLiteral("Label6")});
}

void TestDravonStartup::splashScreenComesFirst()
{
    DravonRun run(shortTiming());
    run.timing.StartDelayMs = CycleTiming{}.StartDelayMs;
    // The value "1" in SplashScreen turns the splash on; its lines are recorded, and the window
    // still follows it.
    run.config.SplashScreen = "1";
    run.watch = [](MainWindow &window) { QTest::keyClick(&window, Qt::Key_Escape); };
    QVERIFY(run.run({}, 5000));
    QCOMPARE(run.splashLines, (QStringList{QStringLiteral("ZORVALINEX"), QStringLiteral("SPP Scanner download wizard"),
                                           QStringLiteral("www.zorvalinex.example")}));
    QVERIFY(run.windowShown);
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
}

// A signal during the start-up closes the splash so that the run can end, but no window this one did not open (in
// the program, another window's box; here a dialog of the test's own). The stop comes while the splash is still being
// shown, which once left the program waiting for a window that was already closed.
void TestDravonStartup::systemStopClosesOnlyThisWindowsDialogs()
{
    DravonRun run(shortTiming());
    run.config.SplashScreen = "1";
    // Up until something closes it.
    run.timing.SplashMs = 600000;
    QDialog other;
    run.onSplash = [&](QWidget &) {
        // The single shot waits until the event loop runs with the splash up, so the stop lands
        // while it is shown. The foreign dialog is shown first, so the stop finds it open.
        QTimer::singleShot(0, [&] {
            other.show();
            run.current->stopBySystem(SIGTERM);
        });
    };
    QVERIFY(run.run({}, 20000));
    QCOMPARE(run.exitStatus, ExitStatus::SystemStopped);
    // The foreign dialog must still be open: the stop closed only the splash.
    QVERIFY(other.isVisible());
}

// Two unusable settings files are offered before the real one; the run must go on with the real
// file and name both in its summary with the reason each was passed over.
void TestDravonStartup::damagedSettingsAreNamed()
{
    DravonRun run(shortTiming());
    // A damaged file that said "do not clear", and a named pipe that once froze the start for good.
    const QString damaged = run.workDir() + QStringLiteral("/damaged.cfg");
    const QString pipe = run.workDir() + QStringLiteral("/pipe.cfg");
    DownloadConfig keep = run.config;
    keep.ClearMemoryOnExit = "0";
    QVERIFY(writeConfigFile(damaged, keep));
    // Cut to its first 60 bytes, the file keeps no full settings and is reported as incomplete.
    QVERIFY(TestFiles::write(damaged, TestFiles::read(damaged).left(60)));
    QVERIFY(TestFiles::makeFifo(pipe));
    // The rescue is tied to the pipe's writer end; after the run, rescued() must still be false.
    const FifoRescue rescue(pipe, FifoRescue::End::Writer);
    // Tried in this order, which is also the order the summary lists them in.
    run.locationsBefore = {damaged, pipe};
    run.timing.StartDelayMs = CycleTiming{}.StartDelayMs;
    run.watch = [](MainWindow &window) { QTest::keyClick(&window, Qt::Key_Escape); };
    QVERIFY(run.run({}, 5000));
    QVERIFY(!rescue.rescued());
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
    QVERIFY2(run.summary.contains(QStringLiteral("settings: %1/kovwiz.cfg").arg(run.workDir())),
             qPrintable(run.summary));
    QVERIFY2(run.summary.contains(
                 QStringLiteral("passed over: %1 (incomplete), %2 (not a regular file)").arg(damaged, pipe)),
             qPrintable(run.summary));
}

// QTEST_MAIN rather than the GUI-less variant: the runs build real windows and dialogs.
QTEST_MAIN(TestDravonStartup)
#include "tst_dravonstartup.moc"
