// SPDX-License-Identifier: GPL-3.0-or-later

#include "waitclock.h"

#include <QElapsedTimer>

const WaitClock &monotonicClock()
{
    class Monotonic : public WaitClock
    {
    public:
        Monotonic() { m_timer.start(); }
        qint64 nowMs() const override { return m_timer.elapsed(); }

    private:
        QElapsedTimer m_timer;
    };
    // Function-local static: the timer starts on the first call, and every caller shares that zero
    // point.
    static const Monotonic clock;
    return clock;
}
