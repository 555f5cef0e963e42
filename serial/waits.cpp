// SPDX-License-Identifier: GPL-3.0-or-later

#include "waits.h"

#include "serialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void StopFlag::raise()
{
    if (m_raised)
        return;
    m_raised = true;
    Q_EMIT raised();
}

void FlushInput(SerialPort &port)
{
    port.setReadLength(port.waitingCount());
    port.takeInput();
    port.setReadLength(0);
}

namespace {

// Sleeps in a nested event loop until the timer runs out or one of the wake-up signals comes; window events
// are served meanwhile, the CPU is not.
template <typename... Connect> void sleepInEventLoop(qint64 msecs, const StopFlag *stop, Connect... connect)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (stop)
        QObject::connect(stop, &StopFlag::raised, &loop, &QEventLoop::quit);
    (connect(loop), ...);
    timer.start(static_cast<int>(std::max<qint64>(msecs, 0)));
    loop.exec();
}

} // namespace

bool PauseMs(int ms, const StopFlag *stop)
{
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();
    for (;;) {
        if (stop && stop->isRaised())
            return false;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return true;
        sleepInEventLoop(left, stop);
    }
}

WaitResult waitForInput(SerialPort &port, int msecs, const StopFlag *stop)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (stop && stop->isRaised())
            return WaitResult::Stopped;
        if (port.waitingCount() > 0)
            return WaitResult::Input;
        if (port.linkLost())
            return WaitResult::LinkLost;
        const qint64 left = msecs - clock.elapsed();
        if (left <= 0)
            return WaitResult::Timeout;
        sleepInEventLoop(left, stop, [&](QEventLoop &loop) {
            QObject::connect(&port, &SerialPort::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&port, &SerialPort::linkFailed, &loop, &QEventLoop::quit);
        });
    }
}

Reply ReadReply(SerialPort &port, int limitMs, const StopFlag *stop)
{
    QElapsedTimer clock;
    clock.start();
    Reply reply;
    for (;;) {
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            reply.end = ReplyEnd::Timeout;
            return reply;
        }
        QCoreApplication::processEvents();
        char c = 0;
        if (!port.takeChar(c)) {
            switch (waitForInput(port, static_cast<int>(left), stop)) {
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
