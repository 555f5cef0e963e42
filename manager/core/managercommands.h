// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "managerview.h"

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

// One button of the main window that sends frames to the scanner. The button's designed name is its id; its caption
// is the window's (managermessages.h).
struct ManagerCommand
{
    const char *objectName;
    bool flushFirst;
    Question question; // asked first (Yes/No) unless None
    QList<CommandStep> steps;
    ReplyUse reply;
    int replyLimitMs;       // the whole reply, counted from the last frame
    const char *busyButton; // greyed while the reply is awaited
    bool disconnectAfter;   // the scanner switches off: close the port as Disconnect does
};

// Every scanner command of the main window, one row a button.
const QList<ManagerCommand> &managerCommands();
const ManagerCommand *findManagerCommand(QLatin1String objectName);
