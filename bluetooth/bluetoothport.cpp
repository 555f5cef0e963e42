// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluetoothport.h"

#include <unistd.h>

// Holds the outcome shared by every kind of Bluetooth port: begin() clears the previous failure,
// text, holder facts and any untaken socket and marks the request pending, then succeed() or
// fail() records the result, clears pending and emits finished().
BluetoothPort::~BluetoothPort()
{
    dropSocket();
}

void BluetoothPort::begin()
{
    m_pending = true;
    m_failure = Bluez::Failure::None;
    m_errorText.clear();
    m_facts.bluezError.clear();
    m_facts.bluezMessage.clear();
    m_facts.holderPid = 0;
    m_facts.holderProgram.clear();
    // A socket handed out earlier but never taken is closed here, so a new claim or connection
    // never inherits it.
    dropSocket();
}

void BluetoothPort::succeed(int socket)
{
    m_socket = socket;
    m_pending = false;
    Q_EMIT finished();
}

void BluetoothPort::fail(Bluez::Failure failure, const QString &why)
{
    m_failure = failure;
    m_errorText = why;
    m_pending = false;
    Q_EMIT finished();
}

void BluetoothPort::dropSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}
