// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The scanner's bytes, written down here once more on purpose: the simulator must not borrow them from the
// scanner library, or a wrong byte there would be wrong on both ends and no test would notice.
namespace ScannerBytes {

constexpr char Lead = '\xBA';

// Second byte of a frame.
constexpr char GroupCommand = '\x05';
constexpr char GroupPacket = '\x06';
constexpr char GroupBuzzer = '\x07';
constexpr char GroupVibrator = '\x08';

// Op byte after Lead GroupCommand.
constexpr unsigned char OpRealTimeMode = 0x10;
constexpr unsigned char OpInventoryMode = 0x11;
constexpr unsigned char OpMixedMode = 0x12;
constexpr unsigned char OpBattery = 0x15;
constexpr unsigned char OpDownload = 0x16;
constexpr unsigned char OpTotalRecords = 0x17;
constexpr unsigned char OpClearMemory = 0x18;
constexpr unsigned char OpStandby30s = 0x30;
constexpr unsigned char OpStandby2m = 0x32;
constexpr unsigned char OpStandby5m = 0x33;
constexpr unsigned char OpStandby10m = 0x34;
constexpr unsigned char OpStandby30m = 0x35;
constexpr unsigned char OpStandbyNever = 0x36;
constexpr unsigned char OpPowerOff = 0x38;
constexpr unsigned char OpVersion = 0x39;

// Text packet after Lead GroupPacket: start, 16-bit LE length, text, 16-bit LE byte sum, end.
constexpr char PacketStart = '\x02';
constexpr char PacketEnd = '\x03';

constexpr char CR = '\r';
constexpr char LF = '\n';

} // namespace ScannerBytes
