// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandframe.h"

#include <QTest>

// Checks that each command frame comes out byte for byte as the scanner expects, and that a text
// packet stores its length and sum low byte first.
class TestCommandFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameBytes_data();
    void frameBytes();
    void textPacketLengthIsLittleEndian();
};

// Each row pairs a frame built by CommandFrame with the bytes expected on the wire. All plain
// commands share the same two leading bytes and differ only in the third. Buzzer and vibrator rows
// check that the argument lands unchanged as the third byte after their own leading pair.
void TestCommandFrame::frameBytes_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("bytes");
    using CommandFrame::Op;
    // Shortens the rows for plain commands, which take no argument.
    const auto op = [](Op o) { return CommandFrame::command(o); };
    QTest::addRow("real time mode") << op(Op::RealTimeMode) << QByteArray::fromHex("BA0510");
    QTest::addRow("inventory mode") << op(Op::InventoryMode) << QByteArray::fromHex("BA0511");
    QTest::addRow("mixed mode") << op(Op::MixedMode) << QByteArray::fromHex("BA0512");
    QTest::addRow("battery") << op(Op::BatteryStatus) << QByteArray::fromHex("BA0515");
    QTest::addRow("download") << op(Op::Download) << QByteArray::fromHex("BA0516");
    QTest::addRow("total records") << op(Op::TotalRecords) << QByteArray::fromHex("BA0517");
    QTest::addRow("clear memory") << op(Op::ClearMemory) << QByteArray::fromHex("BA0518");
    QTest::addRow("standby 30 s") << op(Op::Standby30Sec) << QByteArray::fromHex("BA0530");
    QTest::addRow("standby 2 min") << op(Op::Standby2Min) << QByteArray::fromHex("BA0532");
    QTest::addRow("standby 5 min") << op(Op::Standby5Min) << QByteArray::fromHex("BA0533");
    QTest::addRow("standby 10 min") << op(Op::Standby10Min) << QByteArray::fromHex("BA0534");
    QTest::addRow("standby 30 min") << op(Op::Standby30Min) << QByteArray::fromHex("BA0535");
    QTest::addRow("standby never") << op(Op::StandbyNever) << QByteArray::fromHex("BA0536");
    QTest::addRow("power off") << op(Op::PowerOff) << QByteArray::fromHex("BA0538");
    QTest::addRow("version") << op(Op::Version) << QByteArray::fromHex("BA0539");
    QTest::addRow("buzzer on") << CommandFrame::buzzer(0x0D) << QByteArray::fromHex("BA070D");
    QTest::addRow("buzzer off") << CommandFrame::buzzer(0x06) << QByteArray::fromHex("BA0706");
    QTest::addRow("vibrator end") << CommandFrame::buzzer(0x0B) << QByteArray::fromHex("BA070B");
    QTest::addRow("vibrator") << CommandFrame::vibrator(0x03) << QByteArray::fromHex("BA0803");
    // The NUL in the length and the high bytes of the sum must survive: 15 bytes each.
    QTest::addRow("scan") << CommandFrame::scan() << QByteArray::fromHex("BA06020700535730303030319B0103");
    QTest::addRow("stop scan") << CommandFrame::stopScan() << QByteArray::fromHex("BA0602070053574646464646080203");
}

void TestCommandFrame::frameBytes()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex so that a mismatch prints readable bytes instead of raw binary with
    // NULs in it.
    QCOMPARE(frame.toHex(' '), bytes.toHex(' '));
}

void TestCommandFrame::textPacketLengthIsLittleEndian()
{
    // 300 bytes of 0xFF: length 0x012C, sum 300 * 255 = 0x12AD4, kept to 16 bits as 0x2AD4.
    const QByteArray text(300, char(0xFF));
    const QByteArray packet = textPacket(text);
    // 306 = 1 leading byte + 2 length bytes + 300 text bytes + 2 sum bytes + 1 closing byte.
    QCOMPARE(packet.size(), 306);
    // A leading 0x02, then the length 300 = 0x012C written low byte first: 0x2C, 0x01.
    QCOMPARE(packet.left(3).toHex(), QByteArray("022c01"));
    // The 16-bit sum 0x2AD4 written low byte first, 0xD4 then 0x2A, then a closing 0x03.
    QCOMPARE(packet.right(3).toHex(), QByteArray("d42a03"));
}

QTEST_GUILESS_MAIN(TestCommandFrame)
#include "tst_commandframe.moc"
