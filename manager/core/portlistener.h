// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>

class SerialPort;
class StopFlag;

// What both receiving windows do with the port: take what arrives, in pieces as large as what waits, from
// readyRead until StopReceive is set or the link goes. Nothing polls, so a quiet scanner costs nothing.
class PortListener : public QObject
{
    Q_OBJECT
public:
    bool isRunning() const { return m_running; }

protected:
    PortListener(SerialPort &port, const StopFlag &stopReceive, QObject *parent);

    // False when StopReceive is set already or it listens anyway.
    bool listen();
    // False when it had stopped already.
    bool stopListening();
    // Everything in the receive buffer, also what a link that went delivered before it went.
    QByteArray takeAll();
    // Takes what waits now, as if it had just arrived.
    void takeWaiting();

    SerialPort &m_port;
    const StopFlag &m_stop;

private:
    virtual void received(const QByteArray &bytes) = 0;
    virtual void linkLost() = 0;
    virtual void stopped() = 0;

    bool m_running = false;
};
