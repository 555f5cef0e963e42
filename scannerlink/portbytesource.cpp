// SPDX-License-Identifier: GPL-3.0-or-later

#include "portbytesource.h"

#include "serialport.h"

#include <QCoreApplication>

// stop may be null, which is the default; a wait then ends only by input, time or a lost link.
PortByteSource::PortByteSource(SerialPort &port, const StopFlag *stop, const WaitClock &clock)
    : m_port(port), m_stop(stop), m_clock(clock)
{}

bool PortByteSource::takeChar(char &c)
{
    // A long reply streams in while the windows stay alive.
    QCoreApplication::processEvents();
    return m_port.takeChar(c);
}

ByteSource::Wait PortByteSource::waitForInput(int ms)
{
    // The port wait's results map one to one. LinkLost, and any result outside the switch, ends as
    // Wait::LinkLost.
    switch (::waitForInput(m_port, ms, m_stop, m_clock)) {
    case WaitResult::Input:
        return Wait::Input;
    case WaitResult::Timeout:
        return Wait::Timeout;
    case WaitResult::Stopped:
        return Wait::Stopped;
    case WaitResult::LinkLost:
        break;
    }
    return Wait::LinkLost;
}
