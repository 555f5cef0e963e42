// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

// The monotonic clock a wait counts its time on. The programs use monotonicClock(); a test passes a clock of its own
// to check when a wait gives up by that clock, not by how busy the machine happens to be.
class WaitClock
{
public:
    virtual ~WaitClock() = default;
    // Milliseconds from a fixed point; never goes back.
    virtual qint64 nowMs() const = 0;
};
const WaitClock &monotonicClock();
