// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "serialport.h"
#include "waits.h"

#include <QByteArray>
#include <QCoreApplication>

// The steps the query cycle and the record download share: every one of them answers false once the operator
// pressed Esc or the link went, so that the caller unwinds at once.
class CycleSteps
{
public:
    CycleSteps(SerialPort &port, const StopFlag &stop) : m_port(port), m_stop(stop) {}

    bool mustEnd() const { return m_stop.isRaised() || m_port.linkLost(); }
    // Lets window events run (repaint, Esc).
    bool events()
    {
        QCoreApplication::processEvents();
        return !mustEnd();
    }
    bool pause(int ms) { return pauseMs(ms, &m_stop) && !m_port.linkLost(); }
    bool send(const QByteArray &frame) { return m_port.sendBytes(frame) && !mustEnd(); }

    SerialPort &port() { return m_port; }
    const StopFlag &stop() const { return m_stop; }

private:
    SerialPort &m_port;
    const StopFlag &m_stop;
};
