// SPDX-License-Identifier: GPL-3.0-or-later

#include "managercommands.h"

#include "commandframe.h"
#include "scannertiming.h"

using CommandFrame::Op;

namespace {

// A step that writes the frame and goes straight on; its pause is zero.
CommandStep send(const QByteArray &frame)
{
    return {frame, 0};
}

// The empty frame is what marks this step as a pause of ms milliseconds with nothing written.
CommandStep pause(int ms)
{
    return {QByteArray(), ms};
}

// A mode or standby setting: one frame, no flush, no reply.
ManagerCommand setting(ScannerCommand id, Op op)
{
    // Every other field keeps its default: no flush, no question, no reply, and busyButton equals
    // id because its initializer reads id.
    return {.id = id, .steps = {send(CommandFrame::command(op))}};
}

} // namespace

// The rows follow ScannerCommand's order, one per enumerator, 18 in all; the limits and pauses are
// copied out of timing when the list is built.
QList<ManagerCommand> managerCommands(const ScannerTiming &timing)
{
    using enum ScannerCommand;
    // Designated initializers must name the fields in ManagerCommand's declaration order, and any
    // field left out keeps its default. TotalRecords alone waits CountReplyLimitMs. TestBuzzer's
    // reply stays None, so nothing is read after its last frame. ClearMemory and PowerOff flush
    // nothing and ask first. PowerOff ends with a pause and then disconnectAfter, so the port is
    // closed only after that pause.
    return {
        {.id = TotalRecords,
         .flushFirst = true,
         .steps = {send(CommandFrame::command(Op::TotalRecords))},
         .reply = ReplyUse::Show,
         .replyLimitMs = timing.CountReplyLimitMs},
        {.id = BatteryStatus,
         .flushFirst = true,
         .steps = {send(CommandFrame::command(Op::BatteryStatus))},
         .reply = ReplyUse::Show,
         .replyLimitMs = timing.ReplyLimitMs},
        {.id = Version,
         .flushFirst = true,
         .steps = {send(CommandFrame::command(Op::Version))},
         .reply = ReplyUse::ShowVersion,
         .replyLimitMs = timing.ReplyLimitMs},
        {.id = Scan,
         .flushFirst = true,
         .steps = {send(CommandFrame::scan())},
         .reply = ReplyUse::DropAndFlush,
         .replyLimitMs = timing.ShortReplyLimitMs},
        // Its wait greys Scan, not itself: a second Stop Scan is always allowed.
        {.id = StopScan,
         .flushFirst = true,
         .steps = {send(CommandFrame::stopScan())},
         .reply = ReplyUse::DropAndFlush,
         .replyLimitMs = timing.ShortReplyLimitMs,
         .busyButton = Scan},
        {.id = TestBuzzer,
         .flushFirst = true,
         .steps = {send(CommandFrame::buzzer(0x0D)), pause(timing.BuzzerPauseMs), send(CommandFrame::buzzer(0x06))}},
        {.id = TestVibrator,
         .flushFirst = true,
         .steps = {send(CommandFrame::vibrator(0x03)), pause(timing.VibratorPauseMs),
                   send(CommandFrame::vibrator(0x03)), pause(timing.VibratorPauseMs), send(CommandFrame::buzzer(0x0B))},
         .reply = ReplyUse::Drop,
         .replyLimitMs = timing.ShortReplyLimitMs},
        setting(InventoryMode, Op::InventoryMode),
        setting(RealTimeMode, Op::RealTimeMode),
        setting(MixedMode, Op::MixedMode),
        setting(Standby30Sec, Op::Standby30Sec),
        setting(Standby2Min, Op::Standby2Min),
        setting(Standby5Min, Op::Standby5Min),
        setting(Standby10Min, Op::Standby10Min),
        setting(Standby30Min, Op::Standby30Min),
        setting(StandbyNever, Op::StandbyNever),
        {.id = ClearMemory, .question = Question::ClearMemory, .steps = {send(CommandFrame::command(Op::ClearMemory))}},
        {.id = PowerOff,
         .question = Question::PowerOff,
         .steps = {send(CommandFrame::command(Op::PowerOff)), pause(timing.PowerOffPauseMs)},
         .disconnectAfter = true},
    };
}

// Each enumerator has its own case; the names are all distinct, which findManagerCommand relies on
// to match at most one row.
const char *buttonName(ScannerCommand command)
{
    // The buttons' names as the window was first designed; its layout and its tests find the buttons by them.
    switch (command) {
    // The numbers in the names do not follow the enum's order: Version, the third command, is
    // "Command24".
    case ScannerCommand::TotalRecords:
        return "Command4";
    case ScannerCommand::BatteryStatus:
        return "Command9";
    case ScannerCommand::Version:
        return "Command24";
    case ScannerCommand::Scan:
        return "Command5";
    case ScannerCommand::StopScan:
        return "Command7";
    case ScannerCommand::TestBuzzer:
        return "Command26";
    case ScannerCommand::TestVibrator:
        return "Command25";
    case ScannerCommand::InventoryMode:
        return "Command13";
    case ScannerCommand::RealTimeMode:
        return "Command14";
    case ScannerCommand::MixedMode:
        return "Command8";
    case ScannerCommand::Standby30Sec:
        return "Command15";
    case ScannerCommand::Standby2Min:
        return "Command32";
    case ScannerCommand::Standby5Min:
        return "Command18";
    case ScannerCommand::Standby10Min:
        return "Command20";
    case ScannerCommand::Standby30Min:
        return "Command22";
    case ScannerCommand::StandbyNever:
        return "Command23";
    case ScannerCommand::ClearMemory:
        return "Command16";
    case ScannerCommand::PowerOff:
        return "Command6";
    }
    // Reached only for a value outside the enumerators, such as an integer cast to ScannerCommand.
    return "";
}

// A linear search by button name, returning a pointer into commands that is valid only while that
// list lives unchanged.
const ManagerCommand *findManagerCommand(const QList<ManagerCommand> &commands, QLatin1String objectName)
{
    for (const ManagerCommand &command : commands) {
        // The comparison is exact and case-sensitive: "command4" matches no row.
        if (objectName == QLatin1String(command.objectName()))
            return &command;
    }
    // No row's button carries that name, the empty name included, since every enumerator has a
    // non-empty name.
    return nullptr;
}
