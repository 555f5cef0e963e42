// SPDX-License-Identifier: GPL-3.0-or-later

#include "managercommands.h"

#include "commandframe.h"
#include "waits.h"

using CommandFrame::Op;

namespace {

CommandStep send(const QByteArray &frame)
{
    return {frame, 0};
}

CommandStep pause(int ms)
{
    return {QByteArray(), ms};
}

// A mode or standby setting: one frame, no flush, no reply.
ManagerCommand setting(const char *objectName, const char *caption, Op op)
{
    return {objectName,
            QLatin1String(caption),
            false,
            Question::None,
            {send(CommandFrame::command(op))},
            ReplyUse::None,
            0,
            objectName,
            false};
}

QList<ManagerCommand> buildTable()
{
    return {
        {"Command4",
         QStringLiteral("Total Records"),
         true,
         {},
         {send(CommandFrame::command(Op::TotalRecords))},
         ReplyUse::Show,
         ScannerTiming::CountReplyLimitMs,
         "Command4",
         false},
        {"Command9",
         QStringLiteral("Battery Status"),
         true,
         {},
         {send(CommandFrame::command(Op::BatteryStatus))},
         ReplyUse::Show,
         ScannerTiming::ReplyLimitMs,
         "Command9",
         false},
        {"Command24",
         QStringLiteral("Version"),
         true,
         {},
         {send(CommandFrame::command(Op::Version))},
         ReplyUse::ShowVersion,
         ScannerTiming::ReplyLimitMs,
         "Command24",
         false},
        {"Command5",
         QStringLiteral("Scan"),
         true,
         {},
         {send(CommandFrame::scan())},
         ReplyUse::DropAndFlush,
         ScannerTiming::ShortReplyLimitMs,
         "Command5",
         false},
        // Its wait greys Scan, not itself: a second Stop Scan is always allowed.
        {"Command7",
         QStringLiteral("Stop Scan"),
         true,
         {},
         {send(CommandFrame::stopScan())},
         ReplyUse::DropAndFlush,
         ScannerTiming::ShortReplyLimitMs,
         "Command5",
         false},
        {"Command26",
         QStringLiteral("Test Buzzer"),
         true,
         {},
         {send(CommandFrame::buzzer(0x0D)), pause(ScannerTiming::BuzzerPauseMs), send(CommandFrame::buzzer(0x06))},
         ReplyUse::None,
         0,
         "Command26",
         false},
        {"Command25",
         QStringLiteral("Test Vibrator"),
         true,
         {},
         {send(CommandFrame::vibrator(0x03)), pause(ScannerTiming::VibratorPauseMs), send(CommandFrame::vibrator(0x03)),
          pause(ScannerTiming::VibratorPauseMs), send(CommandFrame::buzzer(0x0B))},
         ReplyUse::Drop,
         ScannerTiming::ShortReplyLimitMs,
         "Command25",
         false},
        setting("Command13", "Inventory Mode", Op::InventoryMode),
        setting("Command14", "Real Time Mode", Op::RealTimeMode),
        setting("Command8", "Mixed Mode", Op::MixedMode),
        setting("Command15", "Standby in 30 Sec.", Op::Standby30Sec),
        setting("Command32", "Standby in 2 Min.", Op::Standby2Min),
        setting("Command18", "Standby in 5 Min.", Op::Standby5Min),
        setting("Command20", "Standby in 10 Min.", Op::Standby10Min),
        setting("Command22", "Standby 30 Min.", Op::Standby30Min),
        setting("Command23", "Standby Never", Op::StandbyNever),
        {"Command16",
         QStringLiteral("Clear Memory"),
         false,
         Question::ClearMemory,
         {send(CommandFrame::command(Op::ClearMemory))},
         ReplyUse::None,
         0,
         "Command16",
         false},
        {"Command6",
         QStringLiteral("Power Off"),
         false,
         Question::PowerOff,
         {send(CommandFrame::command(Op::PowerOff)), pause(ScannerTiming::PowerOffPauseMs)},
         ReplyUse::None,
         0,
         "Command6",
         true},
    };
}

} // namespace

const QList<ManagerCommand> &managerCommands()
{
    static const QList<ManagerCommand> table = buildTable();
    return table;
}

const ManagerCommand *findManagerCommand(QLatin1String objectName)
{
    for (const ManagerCommand &command : managerCommands()) {
        if (objectName == QLatin1String(command.objectName))
            return &command;
    }
    return nullptr;
}
