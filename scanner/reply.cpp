// SPDX-License-Identifier: GPL-3.0-or-later

#include "reply.h"

Reply readReply(ByteSource &source, int limitMs, const WaitClock &clock)
{
    // The limit runs from here, and each wait gets only what is left of it, so a slow trickle of
    // bytes cannot stretch the reply past the limit.
    const qint64 start = clock.nowMs();
    Reply reply;
    for (;;) {
        const qint64 left = limitMs - (clock.nowMs() - start);
        if (left <= 0) {
            reply.end = ReplyEnd::Timeout;
            return reply;
        }
        char c = 0;
        if (!source.takeChar(c)) {
            switch (source.waitForInput(static_cast<int>(left))) {
            case ByteSource::Wait::Stopped:
                reply.end = ReplyEnd::Stopped;
                return reply;
            case ByteSource::Wait::LinkLost:
                // What came before the loss is read first.
                if (source.takeChar(c))
                    break;
                reply.end = ReplyEnd::LinkLost;
                return reply;
            case ByteSource::Wait::Input:
            case ByteSource::Wait::Timeout:
                // After any wait the loop checks the time again and then tries the next byte.
                continue;
            }
        }
        // The CR ends the reply and is not kept. Bytes after it are not taken, so they stay in the
        // source.
        if (c == '\r') {
            reply.end = ReplyEnd::Reply;
            return reply;
        }
        reply.text.append(c);
    }
}
