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
ManagerCommand setting(const char *objectName, Op op)
{
    return {objectName, false, Question::None, {send(CommandFrame::command(op))}, ReplyUse::None, 0, objectName, false};
}

QList<ManagerCommand> buildTable()
{
    return {
        {"Command4",
         true,
         {},
         {send(CommandFrame::command(Op::TotalRecords))},
         ReplyUse::Show,
         ScannerTiming::CountReplyLimitMs,
         "Command4",
         false},
        {"Command9",
         true,
         {},
         {send(CommandFrame::command(Op::BatteryStatus))},
         ReplyUse::Show,
         ScannerTiming::ReplyLimitMs,
         "Command9",
         false},
        {"Command24",
         true,
         {},
         {send(CommandFrame::command(Op::Version))},
         ReplyUse::ShowVersion,
         ScannerTiming::ReplyLimitMs,
         "Command24",
         false},
        {"Command5",
         true,
         {},
         {send(CommandFrame::scan())},
         ReplyUse::DropAndFlush,
         ScannerTiming::ShortReplyLimitMs,
         "Command5",
         false},
        // Its wait greys Scan, not itself: a second Stop Scan is always allowed.
        {"Command7",
         true,
         {},
         {send(CommandFrame::stopScan())},
         ReplyUse::DropAndFlush,
         ScannerTiming::ShortReplyLimitMs,
         "Command5",
         false},
        {"Command26",
         true,
         {},
         {send(CommandFrame::buzzer(0x0D)), pause(ScannerTiming::BuzzerPauseMs), send(CommandFrame::buzzer(0x06))},
         ReplyUse::None,
         0,
         "Command26",
         false},
        {"Command25",
         true,
         {},
         {send(CommandFrame::vibrator(0x03)), pause(ScannerTiming::VibratorPauseMs), send(CommandFrame::vibrator(0x03)),
          pause(ScannerTiming::VibratorPauseMs), send(CommandFrame::buzzer(0x0B))},
         ReplyUse::Drop,
         ScannerTiming::ShortReplyLimitMs,
         "Command25",
         false},
        setting("Command13", Op::InventoryMode),
        setting("Command14", Op::RealTimeMode),
        setting("Command8", Op::MixedMode),
        setting("Command15", Op::Standby30Sec),
        setting("Command32", Op::Standby2Min),
        setting("Command18", Op::Standby5Min),
        setting("Command20", Op::Standby10Min),
        setting("Command22", Op::Standby30Min),
        setting("Command23", Op::StandbyNever),
        {"Command16",
         false,
         Question::ClearMemory,
         {send(CommandFrame::command(Op::ClearMemory))},
         ReplyUse::None,
         0,
         "Command16",
         false},
        {"Command6",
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
