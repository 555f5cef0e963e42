// SPDX-License-Identifier: GPL-3.0-or-later

#include "waits.h"

#include "serialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Raising is one-way and happens once: a second call returns before the emit, so waits connected
// to raised() are woken at most once, and since nothing lowers the flag, every later wait given
// the same flag returns at once.
void StopFlag::raise()
{
    if (m_raised)
        return;
    m_raised = true;
    Q_EMIT raised();
}

// The read length is set to exactly the number of bytes waiting, so that takeInput takes that
// whole backlog, whose result is dropped; afterwards the read length is 0, not whatever it was
// before the call.
void flushInput(SerialPort &port)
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
    // A precise timer, because a coarse one may fire a few percent late, which would stretch short
    // pauses.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Without this connection a stop raised during the sleep would only be seen once the timer ran
    // out.
    if (stop)
        QObject::connect(stop, &StopFlag::raised, &loop, &QEventLoop::quit);
    (connect(loop), ...);
    // A negative time left becomes 0, so the timer fires on the loop's first pass.
    timer.start(static_cast<int>(std::max<qint64>(msecs, 0)));
    loop.exec();
}

} // namespace

bool pauseMs(int ms, const StopFlag *stop, const WaitClock &clock)
{
    const qint64 start = clock.nowMs();
    // One pass before any check keeps the promise of serving events even when ms is 0 or stop is
    // already raised.
    QCoreApplication::processEvents();
    for (;;) {
        if (stop && stop->isRaised())
            return false;
        // Counted on the given clock, not on the timer: the nested loop may end early, and a test
        // clock may not have moved with real time. With ms 100 and 40 counted on waking, it sleeps
        // 60 more.
        const qint64 left = ms - (clock.nowMs() - start);
        if (left <= 0)
            return true;
        sleepInEventLoop(left, stop);
    }
}

WaitResult waitForInput(SerialPort &port, int msecs, const StopFlag *stop, const WaitClock &clock)
{
    const qint64 start = clock.nowMs();
    for (;;) {
        if (stop && stop->isRaised())
            return WaitResult::Stopped;
        // Waiting bytes are checked before the link, so bytes that arrived before a loss are still
        // reported as Input.
        if (port.waitingCount() > 0)
            return WaitResult::Input;
        if (port.linkLost())
            return WaitResult::LinkLost;
        const qint64 left = msecs - (clock.nowMs() - start);
        if (left <= 0)
            return WaitResult::Timeout;
        sleepInEventLoop(left, stop, [&](QEventLoop &loop) {
            QObject::connect(&port, &SerialPort::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&port, &SerialPort::linkFailed, &loop, &QEventLoop::quit);
        });
    }
}
