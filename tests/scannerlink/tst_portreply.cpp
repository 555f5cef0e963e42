// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandframe.h"
#include "portreply.h"
#include "scannersimulator.h"
#include "serialport.h"
#include "uucplock.h"
#include "waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using CommandFrame::Op;

// The scanner's CR-ended replies, read through the port from the scanner simulator on a real pseudo-terminal.
class TestReply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void replyWithinLimit();
    void silentScannerTimesOut();
    void lateReplyStaysUntilFlushed();
    void replyWaitEndsWithStop();

private:
    bool openOn(SerialPort &port, ScannerSimulator &sim);

    QTemporaryDir m_locks;
};

void TestReply::initTestCase()
{
    // Lock files in a folder of our own, never the machine's.
    QVERIFY(m_locks.isValid());
    UucpLock::useFolderForTests(m_locks.path());
}

void TestReply::init()
{
    // Pseudo-terminal numbers are reused: a lock file an earlier test left for pts/3 would stand for the next
    // simulator that gets pts/3.
    QDir locks(m_locks.path());
    for (const QString &name : locks.entryList(QDir::Files | QDir::System | QDir::Hidden))
        QVERIFY(locks.remove(name));
}

bool TestReply::openOn(SerialPort &port, ScannerSimulator &sim)
{
    qputenv("SPP_PORTS_DIR", QFile::encodeName(sim.portsDir()));
    port.setPortNumber(1);
    return port.openPort();
}

void TestReply::replyWithinLimit()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--delay"), QStringLiteral("300")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    flushInput(port);
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Version)));
    const Reply reply = readReply(port, 3000);
    QCOMPARE(reply.end, ReplyEnd::Reply);
    QCOMPARE(reply.text, QByteArray("TK4-MX V2.10"));
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 39"), 1000));
}

void TestReply::silentScannerTimesOut()
{
    // The wait is judged on the clock it counts on, which records every reading: when it gave up is then independent
    // of how busy the machine is (a sanitizer build on two cores wakes late, and a wall-clock window would flake).
    class RecordingClock : public WaitClock
    {
    public:
        qint64 nowMs() const override
        {
            readings.append(monotonicClock().nowMs());
            return readings.last();
        }
        mutable QList<qint64> readings;
    };
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--silent")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::BatteryStatus)));
    RecordingClock clock;
    QCOMPARE(readReply(port, 1000, nullptr, clock).end, ReplyEnd::Timeout);
    QVERIFY(!clock.readings.isEmpty());
    const qint64 start = clock.readings.first();
    // Not before the limit ...
    QVERIFY2(clock.readings.last() - start >= 1000, qPrintable(QString::number(clock.readings.last() - start)));
    // ... and not a wait more once the clock said the limit was over: the limit bounds the whole reply, it is not
    // started again for the wait for the next character. Past the limit, the character wait reads the clock once
    // (and ends) and the reply reads it once (and gives up).
    const auto pastLimit = std::count_if(clock.readings.cbegin(), clock.readings.cend(),
                                         [&](qint64 reading) { return reading - start >= 1000; });
    QVERIFY2(pastLimit <= 2, qPrintable(QString::number(pastLimit)));
}

void TestReply::lateReplyStaysUntilFlushed()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--delay"), QStringLiteral("1300")}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::TotalRecords)));
    QCOMPARE(readReply(port, 1000).end, ReplyEnd::Timeout);
    // The reply comes after the limit and waits, whole, in the buffer ...
    const QByteArray late("Stored recs: 0\r");
    QTRY_COMPARE_WITH_TIMEOUT(port.waitingCount(), int(late.size()), 3000);
    // ... until the next command flushes it away: the next reply is read without it.
    flushInput(port);
    QCOMPARE(port.waitingCount(), 0);
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Version)));
    QCOMPARE(readReply(port, 3000).text, QByteArray("TK4-MX V2.10"));
}

void TestReply::replyWaitEndsWithStop()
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
    QCOMPARE(readReply(port, 5000, &stop).end, ReplyEnd::Stopped);
    QVERIFY(clock.elapsed() < 4000);
}

QTEST_GUILESS_MAIN(TestReply)
#include "tst_portreply.moc"
