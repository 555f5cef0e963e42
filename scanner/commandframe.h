// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Command frames to the scanner. Every frame starts with the lead byte 0xBA and goes out in one write,
// nothing appended.
namespace CommandFrame {

enum class Op : quint8 {
    RealTimeMode = 0x10,
    InventoryMode = 0x11,
    MixedMode = 0x12,
    BatteryStatus = 0x15,
    Download = 0x16,
    TotalRecords = 0x17,
    ClearMemory = 0x18,
    Standby30Sec = 0x30,
    Standby2Min = 0x32,
    Standby5Min = 0x33,
    Standby10Min = 0x34,
    Standby30Min = 0x35,
    StandbyNever = 0x36,
    PowerOff = 0x38,
    Version = 0x39,
};

// BA 05 op
QByteArray command(Op op);
// BA 07 p: buzzer and vibrator tests
QByteArray buzzer(quint8 parameter);
// BA 08 p: vibrator test
QByteArray vibrator(quint8 parameter);
// BA 06 followed by the text packet
QByteArray text(QByteArrayView text);
// The two text frames the programs send
QByteArray scan();
QByteArray stopScan();

} // namespace CommandFrame

// 02, length (16-bit little-endian), text, 16-bit little-endian sum of the text bytes, 03.
QByteArray textPacket(QByteArrayView text);
