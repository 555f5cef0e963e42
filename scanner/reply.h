// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bytesource.h"
#include "waitclock.h"

#include <QByteArray>

// Why a reply wait ended: the CR arrived, the limit passed, the wait was stopped, or the device went away.
enum class ReplyEnd { Reply, Timeout, Stopped, LinkLost };

struct Reply
{
    ReplyEnd end = ReplyEnd::Timeout;
    // With end Reply: the reply, CR dropped. Otherwise what was consumed before the end (it is gone from the source).
    QByteArray text;
    bool ok() const { return end == ReplyEnd::Reply; }
};

// The CR-terminated reply to a frame just sent. The limit runs from the call and bounds the whole reply, not the
// gap between characters; bytes that came before a lost link are still read. Nothing after the CR is taken: it
// stays in the source for the next reply. Bytes left from before the frame are part of the reply, so a caller
// drops them before it sends (flushInput).
Reply readReply(ByteSource &source, int limitMs, const WaitClock &clock = monotonicClock());
