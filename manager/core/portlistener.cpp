// SPDX-License-Identifier: GPL-3.0-or-later

#include "portlistener.h"

#include "serialport.h"
#include "waits.h"

PortListener::PortListener(SerialPort &port, const StopFlag &stopReceive, QObject *parent)
    : QObject(parent), m_port(port), m_stop(stopReceive)
{}

bool PortListener::listen()
{
    // Refuses a second start while running and any start once StopReceive is up; the three
    // connections are made once per start and removed together by stopListening.
    if (m_running || m_stop.isRaised())
        return false;
    m_running = true;
    connect(&m_port, &SerialPort::readyRead, this, &PortListener::takeWaiting);
    connect(&m_port, &SerialPort::linkFailed, this, [this] {
        // A link failure is reported only while listening.
        if (m_running)
            linkLost();
    });
    connect(&m_stop, &StopFlag::raised, this, [this] {
        if (m_running)
            stopped();
    });
    return true;
}

bool PortListener::stopListening()
{
    if (!m_running)
        return false;
    m_running = false;
    // Cuts every connection from the port and the stop flag to this object, so a later listen does
    // not connect the slots twice.
    disconnect(&m_port, nullptr, this, nullptr);
    disconnect(&m_stop, nullptr, this, nullptr);
    return true;
}

QByteArray PortListener::takeAll()
{
    m_port.setReadLength(0);
    return m_port.takeInput();
}

void PortListener::takeWaiting()
{
    if (!m_running)
        return;
    // The stop is checked before reading, so nothing is taken from the buffer once StopReceive is
    // up.
    if (m_stop.isRaised()) {
        stopped();
        return;
    }
    const QByteArray bytes = takeAll();
    if (!bytes.isEmpty())
        received(bytes);
}
