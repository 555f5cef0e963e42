// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "waits.h"

// How a run is cut short: by the operator's Esc, or by the system (SIGTERM or SIGHUP, as at logout or shutdown).
// Both raise the one flag that every wait watches, so both end the run the same way; only the exit status and the
// summary tell them apart.
class RunStop
{
public:
    const StopFlag &flag() const { return m_flag; }
    bool isRaised() const { return m_flag.isRaised(); }
    // The first cause stays: a signal after Esc does not turn the operator's stop into the system's.
    void byOperator() { m_flag.raise(); }
    void bySystem(int signal)
    {
        if (!m_flag.isRaised())
            m_signal = signal;
        m_flag.raise();
    }
    bool bySystemRaised() const { return m_signal != 0; }
    // The signal that stopped the run; 0 when the operator did.
    int signal() const { return m_signal; }

private:
    StopFlag m_flag;
    int m_signal = 0;
};
