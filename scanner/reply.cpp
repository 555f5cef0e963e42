// SPDX-License-Identifier: GPL-3.0-or-later

#include "reply.h"

#include "serialport.h"

#include <QCoreApplication>

Reply readReply(SerialPort &port, int limitMs, const StopFlag *stop, const WaitClock &clock)
{
    const qint64 start = clock.nowMs();
    Reply reply;
    for (;;) {
        const qint64 left = limitMs - (clock.nowMs() - start);
        if (left <= 0) {
            reply.end = ReplyEnd::Timeout;
            return reply;
        }
        QCoreApplication::processEvents();
        char c = 0;
        if (!port.takeChar(c)) {
            switch (waitForInput(port, static_cast<int>(left), stop, clock)) {
            case WaitResult::Stopped:
                reply.end = ReplyEnd::Stopped;
                return reply;
            case WaitResult::LinkLost:
                reply.end = ReplyEnd::LinkLost;
                return reply;
            case WaitResult::Input:
            case WaitResult::Timeout:
                break;
            }
            continue;
        }
        if (c == '\r') {
            reply.end = ReplyEnd::Reply;
            return reply;
        }
        reply.text.append(c);
    }
}
