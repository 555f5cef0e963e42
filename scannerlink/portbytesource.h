// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bytesource.h"
#include "waits.h"

class SerialPort;

// The serial port's receive buffer as a byte source. Window events run between bytes and while waiting, and a
// raised stop ends a wait.
class PortByteSource : public ByteSource
{
public:
    PortByteSource(SerialPort &port, const StopFlag *stop = nullptr, const WaitClock &clock = monotonicClock());
    bool takeChar(char &c) override;
    Wait waitForInput(int ms) override;

private:
    SerialPort &m_port;
    const StopFlag *m_stop;
    const WaitClock &m_clock;
};
