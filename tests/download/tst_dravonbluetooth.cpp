// SPDX-License-Identifier: GPL-3.0-or-later

#include "comlock.h"
#include "dravonrun.h"
#include "fakebluez.h"
#include "shorttiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The Bluetooth address that initTestCase maps to COM5 in ports.conf. addScanner, SetScannerTty
// and deviceCalls all name the fake scanner by this string.
const QString Scanner = QStringLiteral("00:11:22:33:44:55");

} // namespace

// Dravon on a COM number that ports.conf gives to a paired scanner. The fake bluetoothd carries the link to the
// scanner simulator's pseudo-terminal, so the same scanner can be reached both ways and the results compared.
class TestDravonBluetooth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void downloadIsByteForByteAsOverATty();
    void refusalEndsWithTheReason_data();
    void refusalEndsWithTheReason();

private:
    // Everything a download test compares between the tty run and the Bluetooth run, so both runs
    // return the same shape.
    struct Outcome
    {
        ExitStatus status = ExitStatus::Done;
        QByteArray output;
        QStringList frames;
        QStringList functions;
    };
    // Runs the program once with three records and a count text, header mode 2 with "BEGIN", and
    // quantities on. A run that does not end counts as Stopped.
    Outcome download(const QByteArray &comPort);

    QTemporaryDir m_home;
    FakeBluez m_fake;
};

// Bus and home are set once for the whole test case. The ports.conf text maps COM5 to Scanner,
// which is why Com-5 goes over Bluetooth and Com-1 does not.
void TestDravonBluetooth::initTestCase()
{
    QString why;
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    QVERIFY(FakeBluez::useHome(m_home, "COM5 = 00:11:22:33:44:55\n"));
}

// Each test gets a freshly started fake with one adapter, so scanners, power state and profile
// registrations from an earlier row do not carry over. cleanup stops it again.
void TestDravonBluetooth::init()
{
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
}

void TestDravonBluetooth::cleanup()
{
    m_fake.stop();
}

TestDravonBluetooth::Outcome TestDravonBluetooth::download(const QByteArray &comPort)
{
    DravonRun run(shortTiming());
    run.config.ComPort = comPort;
    run.config.FileHeaderMode = "2";
    run.config.FileHeaderText = "BEGIN";
    run.config.UseQuantity = "1";
    // The simulator plays the scanner on a pseudo-terminal; the fake connects the scanner's link to it.
    run.beforeStartUp = [&] { m_fake.ok(QStringLiteral("SetScannerTty"), {Scanner, run.simulator().devicePath()}); };
    Outcome outcome;
    // run returns false when the run did not end. In that case the status is forced to Stopped and
    // exitStatus is ignored.
    if (!run.run({QStringLiteral("--record"), QStringLiteral("12345;3"), QStringLiteral("--record"),
                  QStringLiteral("67890;1"), QStringLiteral("--record"), QStringLiteral("\xb0\x31;2"),
                  QStringLiteral("--count-text"), QStringLiteral("Stored recs:  3 ")}))
        outcome.status = ExitStatus::Stopped;
    else
        outcome.status = run.exitStatus;
    outcome.output = run.outputBytes();
    outcome.frames = run.frames;
    outcome.functions = run.seenFunctions;
    return outcome;
}

void TestDravonBluetooth::downloadIsByteForByteAsOverATty()
{
    QVERIFY(m_fake.addScanner(Scanner, QStringLiteral("Wand 7")));
    // Com-1 reaches the simulator's pseudo-terminal directly, and Com-5 goes through the fake's
    // link to that same pseudo-terminal. Any difference in output, frames or window functions
    // therefore comes from the Bluetooth path.
    const Outcome tty = download("Com-1");
    const Outcome bluetooth = download("Com-5");
    QCOMPARE(tty.status, ExitStatus::Done);
    QCOMPARE(bluetooth.status, ExitStatus::Done);
    QVERIFY(!tty.output.isEmpty());
    QCOMPARE(bluetooth.output, tty.output);
    QCOMPARE(bluetooth.frames, tty.frames);
    QCOMPARE(bluetooth.functions, tty.functions);
    // Dravon let go of the profile when it ended.
    QTRY_COMPARE(m_fake.registrations(), QStringList());
}

// Each row turns on exactly one refusal cause, and reason is a substring expected in the message
// detail. The last row names this test binary and its pid because the COM5 lock is taken by this
// very process.
void TestDravonBluetooth::refusalEndsWithTheReason_data()
{
    QTest::addColumn<bool>("paired");
    QTest::addColumn<bool>("powered");
    QTest::addColumn<bool>("profileElsewhere");
    QTest::addColumn<bool>("numberHeld");
    QTest::addColumn<QString>("reason");
    QTest::addRow("not paired") << false << true << false << false << QStringLiteral("00:11:22:33:44:55 is not paired");
    QTest::addRow("adapter off") << true << false << false << false << QStringLiteral("the Bluetooth adapter is off");
    QTest::addRow("profile held elsewhere, perhaps by another login")
        << true << true << true << false
        << QStringLiteral(
               "another program holds the Bluetooth serial profile, which bluetoothd gives to one program at "
               "a time on the whole computer: perhaps this suite in another login");
    QTest::addRow("COM number held by another program of ours")
        << true << true << false << true
        << QStringLiteral("COM5 is busy with %1 (process %2)")
               .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
               .arg(QCoreApplication::applicationPid());
}

void TestDravonBluetooth::refusalEndsWithTheReason()
{
    QFETCH(bool, paired);
    QFETCH(bool, powered);
    QFETCH(bool, profileElsewhere);
    QFETCH(bool, numberHeld);
    QFETCH(QString, reason);
    // Passing paired as false lists the scanner without pairing it, which gives the "not paired"
    // refusal.
    QVERIFY(m_fake.addScanner(Scanner, QStringLiteral("Wand 7"), paired));
    if (!powered)
        QVERIFY(m_fake.ok(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false}));
    if (profileElsewhere)
        QVERIFY(m_fake.registerSppElsewhere());
    // holder lives until the function returns, so COM5 stays locked for the whole run. acquire
    // must report Taken, or the row would test nothing.
    ComLock holder;
    if (numberHeld)
        QCOMPARE(holder.acquire(5), ComLock::Result::Taken);
    DravonRun run(shortTiming());
    run.config.ComPort = "Com-5";
    // No records and no count text are needed, because the refusal must come before any exchange
    // with the scanner.
    QVERIFY(run.run({}));
    QCOMPARE(run.exitStatus, ExitStatus::CannotConnect);
    // Waiting would not mend any of these: the run ends before its window shows.
    QVERIFY(!run.windowShown);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messageText(), QStringLiteral("Unable to connect! Try again or verify Port number"));
    QVERIFY2(run.messageDetail().contains(reason), qPrintable(run.messageDetail()));
    QVERIFY(run.frames.isEmpty());
    // Every refusal is decided before connecting, so ConnectProfile is never called on the
    // scanner.
    QCOMPARE(m_fake.deviceCalls(Scanner).count(QStringLiteral("ConnectProfile")), 0);
}

QTEST_MAIN(TestDravonBluetooth)
#include "tst_dravonbluetooth.moc"
