// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "waitclock.h"

#include <QObject>

class SerialPort;

// Raised to cut every wait short, e.g. when the operator presses Esc in the middle of a download.
class StopFlag : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void raise();
    bool isRaised() const { return m_raised; }
Q_SIGNALS:
    void raised();

private:
    bool m_raised = false;
};

enum class WaitResult { Input, Timeout, Stopped, LinkLost };

// Drops everything waiting in the receive buffer, e.g. a late reply to an earlier command.
void flushInput(SerialPort &port);
// Waits ms milliseconds while window events run (at least one pass, even for 0). False when stopped.
bool pauseMs(int ms, const StopFlag *stop = nullptr, const WaitClock &clock = monotonicClock());
// Sleeps in the event loop until a byte waits, the link fails, stop is raised or msecs pass.
WaitResult waitForInput(SerialPort &port, int msecs, const StopFlag *stop = nullptr,
                        const WaitClock &clock = monotonicClock());
