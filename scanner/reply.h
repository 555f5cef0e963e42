// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "waits.h"

#include <QByteArray>

class SerialPort;

// Why a reply wait ended: the CR arrived, the limit passed, the wait was stopped, or the device went away.
enum class ReplyEnd { Reply, Timeout, Stopped, LinkLost };

struct Reply
{
    ReplyEnd end = ReplyEnd::Timeout;
    // With end Reply: the reply, CR dropped. Otherwise what was consumed before the end (it is gone from the buffer).
    QByteArray text;
    bool ok() const { return end == ReplyEnd::Reply; }
};

// The CR-terminated reply to a frame just sent. The limit runs from the call and bounds the whole reply, not the
// gap between characters; bytes received before a lost link are still read.
Reply readReply(SerialPort &port, int limitMs, const StopFlag *stop = nullptr,
                const WaitClock &clock = monotonicClock());
