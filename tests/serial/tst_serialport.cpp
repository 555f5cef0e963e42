#include "commandframe.h"
#include "scannersimulator.h"
#include "serialport.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using CommandFrame::Op;

// The port against the scanner simulator on a real pseudo-terminal.
class TestSerialPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void settingsText_data();
    void settingsText();
    void deviceNames();
    void replyWithinLimit();
    void silentScannerTimesOut();
    void lateReplyStaysUntilFlushed();
    void pauseRunsWindowEvents();
    void waitIsCutShortByStop();
    void highBytesAndNulPassUnchanged();
    void nulDiscardDropsNul();
    void secondOpenOfSameDeviceIsRefused();
    void sameNumberInOtherFolderIsIndependent();
    void missingDeviceAndPortZeroFail();
    void vanishedDeviceIsReported();
    void replyWaitEndsWithStop();
    void presentPortsListed();

private:
    bool openOn(SerialPort &port, ScannerSimulator &sim);
};

void TestSerialPort::init()
{
    qunsetenv("SPP_PORTS_DIR");
}

bool TestSerialPort::openOn(SerialPort &port, ScannerSimulator &sim)
{
    qputenv("SPP_PORTS_DIR", QFile::encodeName(sim.portsDir()));
    port.setPortNumber(1);
    return port.openPort();
}

void TestSerialPort::settingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::addRow("download program form") << QStringLiteral("9600,n,8,1") << true;
    QTest::addRow("manager form") << QStringLiteral("9600,N,8,1") << true;
    QTest::addRow("fastest configurable") << QStringLiteral("19200,n,8,1") << true;
    QTest::addRow("slowest configurable") << QStringLiteral("2400,n,8,1") << true;
    QTest::addRow("empty baud from a broken config") << QStringLiteral(",n,8,1") << false;
    QTest::addRow("unknown rate") << QStringLiteral("12345,n,8,1") << false;
    QTest::addRow("words") << QStringLiteral("fast,n,8,1") << false;
    QTest::addRow("missing parts") << QStringLiteral("9600") << false;
    QTest::addRow("bad parity") << QStringLiteral("9600,x,8,1") << false;
}

void TestSerialPort::settingsText()
{
    QFETCH(QString, text);
    QFETCH(bool, usable);
    SerialPort port;
    QCOMPARE(port.setSettings(text), usable);
    QCOMPARE(port.settings(), usable ? text : QStringLiteral("9600,n,8,1"));
}

void TestSerialPort::deviceNames()
{
    QCOMPARE(SerialPort::deviceNameFor(1), QStringLiteral("/dev/rfcomm0"));
    QCOMPARE(SerialPort::deviceNameFor(12), QStringLiteral("/dev/rfcomm11"));
    qputenv("SPP_PORTS_DIR", "ports");
    QCOMPARE(SerialPort::deviceNameFor(3), QStringLiteral("ports/COM3"));
}

void TestSerialPort::replyWithinLimit()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--delay"), QStringLiteral("300")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    FlushInput(port);
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Version)));
    const Reply reply = ReadReply(port, 3000);
    QCOMPARE(reply.end, ReplyEnd::Reply);
    QCOMPARE(reply.text, QByteArray("TK4-MX V2.10"));
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 39"), 1000));
}

void TestSerialPort::silentScannerTimesOut()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--silent")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(port.sendBytes(CommandFrame::command(Op::BatteryStatus)));
    QCOMPARE(ReadReply(port, 1000).end, ReplyEnd::Timeout);
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(clock.elapsed() < 1500);
}

void TestSerialPort::lateReplyStaysUntilFlushed()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--delay"), QStringLiteral("1300")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::TotalRecords)));
    QCOMPARE(ReadReply(port, 1000).end, ReplyEnd::Timeout);
    // The reply comes after the limit and waits in the buffer ...
    QCOMPARE(waitForInput(port, 2000), WaitResult::Input);
    QTest::qWait(200);
    QVERIFY(port.waitingCount() > 0);
    // ... until the next command flushes it away.
    FlushInput(port);
    QCOMPARE(port.waitingCount(), 0);
}

void TestSerialPort::pauseRunsWindowEvents()
{
    int ran = 0;
    QMetaObject::invokeMethod(
        this, [&] { ++ran; }, Qt::QueuedConnection);
    QVERIFY(PauseMs(0));
    QCOMPARE(ran, 1);

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(100, this, [&] { ++ran; });
    QVERIFY(PauseMs(300));
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(ran, 2);
}

void TestSerialPort::waitIsCutShortByStop()
{
    StopFlag stop;
    QTimer::singleShot(100, &stop, &StopFlag::raise);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!PauseMs(5000, &stop));
    QVERIFY(clock.elapsed() < 2000);
}

void TestSerialPort::highBytesAndNulPassUnchanged()
{
    ScannerSimulator sim;
    const QString record = QStringLiteral("A\\x00\\xBA\\xFFZ");
    QVERIFY(sim.start({QStringLiteral("--record"), record}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Download)));
    const Reply line = ReadReply(port, 3000);
    QCOMPARE(line.end, ReplyEnd::Reply);
    QCOMPARE(line.text.toHex(' '), QByteArray::fromHex("4100BAFF5A").toHex(' '));
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 16"), 1000));
}

void TestSerialPort::nulDiscardDropsNul()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--record"), QStringLiteral("1\\x002")}));
    SerialPort port;
    port.setNullDiscard(true);
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Download)));
    QCOMPARE(ReadReply(port, 3000).text, QByteArray("12"));
}

void TestSerialPort::secondOpenOfSameDeviceIsRefused()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    SerialPort first;
    QVERIFY(openOn(first, sim));
    SerialPort second;
    QVERIFY(!openOn(second, sim));
    QCOMPARE(second.openError(), SerialPort::OpenError::Busy);
    first.closePort();
    QVERIFY(openOn(second, sim));
}

void TestSerialPort::sameNumberInOtherFolderIsIndependent()
{
    ScannerSimulator one;
    ScannerSimulator two;
    QVERIFY(one.start({}));
    QVERIFY(two.start({}));
    SerialPort a;
    SerialPort b;
    QVERIFY(openOn(a, one));
    QVERIFY(openOn(b, two));
}

void TestSerialPort::missingDeviceAndPortZeroFail()
{
    QTemporaryDir empty;
    qputenv("SPP_PORTS_DIR", QFile::encodeName(empty.path()));
    SerialPort port;
    QVERIFY(!port.openPort());
    QCOMPARE(port.openError(), SerialPort::OpenError::NoDevice);
    QVERIFY(!port.setPortNumber(0));
    QVERIFY(!port.isOpen());
}

void TestSerialPort::vanishedDeviceIsReported()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QSignalSpy failed(&port, &SerialPort::linkFailed);
    sim.stop();
    // The wait ends with the lost link, not with its own time-out.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(waitForInput(port, 5000), WaitResult::LinkLost);
    QVERIFY(clock.elapsed() < 4000);
    QVERIFY(port.linkLost());
    QCOMPARE(failed.count(), 1);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.sendBytes(CommandFrame::command(Op::Version)));
    QCOMPARE(ReadReply(port, 1000).end, ReplyEnd::LinkLost);
}

void TestSerialPort::replyWaitEndsWithStop()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--silent")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    StopFlag stop;
    QTimer::singleShot(100, &stop, &StopFlag::raise);
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Version)));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ReadReply(port, 5000, &stop).end, ReplyEnd::Stopped);
    QVERIFY(clock.elapsed() < 4000);
}

void TestSerialPort::presentPortsListed()
{
    QTemporaryDir dir;
    qputenv("SPP_PORTS_DIR", QFile::encodeName(dir.path()));
    QCOMPARE(SerialPort::presentPortNumbers(), QList<int>{});
    // Real names count; look-alikes that deviceNameFor never opens, and links to nothing, do not.
    for (const char *name : {"COM7", "COM255", "COM3", "COM256", "COM0", "COM07", "COMx", "com2"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("COM9"))));
    QCOMPARE(SerialPort::presentPortNumbers(), (QList<int>{3, 7, 255}));
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
