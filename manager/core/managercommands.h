// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "managerview.h"
#include "scannertiming.h"

#include <QByteArray>
#include <QLatin1String>
#include <QList>

// One step of a command: a frame to write, or (with an empty frame) a pause.
struct CommandStep
{
    QByteArray frame;
    int pauseMs = 0;
};

// What becomes of a command's reply line.
enum class ReplyUse {
    None,         // no reply is read
    Show,         // shown as it arrived; a time-out is reported
    ShowVersion,  // shown after "Version: "; a time-out is reported
    DropAndFlush, // dropped with whatever followed it; a time-out passes silently
    Drop,         // dropped; a time-out passes silently
};

// The scanner commands of the main window, one a button.
enum class ScannerCommand {
    TotalRecords,
    BatteryStatus,
    Version,
    Scan,
    StopScan,
    TestBuzzer,
    TestVibrator,
    InventoryMode,
    RealTimeMode,
    MixedMode,
    Standby30Sec,
    Standby2Min,
    Standby5Min,
    Standby10Min,
    Standby30Min,
    StandbyNever,
    ClearMemory,
    PowerOff,
};

// The designed name of the command's button ("Command24" for Version), by which the window and its tests find it.
const char *buttonName(ScannerCommand command);

// One button of the main window that sends frames to the scanner. Its caption is the window's (managermessages.h).
struct ManagerCommand
{
    ScannerCommand id;
    bool flushFirst = false;
    Question question = Question::None; // asked first (Yes/No) unless None
    QList<CommandStep> steps;
    ReplyUse reply = ReplyUse::None;
    int replyLimitMs = 0;           // the whole reply, counted from the last frame
    ScannerCommand busyButton = id; // greyed while the reply is awaited
    bool disconnectAfter = false;   // the scanner switches off: close the port as Disconnect does

    const char *objectName() const { return buttonName(id); }
};

// Every scanner command of the main window, one row a button, with the reply limits and pauses of timing.
QList<ManagerCommand> managerCommands(const ScannerTiming &timing = {});
const ManagerCommand *findManagerCommand(const QList<ManagerCommand> &commands, QLatin1String objectName);
