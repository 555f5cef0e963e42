// SPDX-License-Identifier: GPL-3.0-or-later

#include "livereceiver.h"

#include "managerview.h"
#include "serialport.h"

LiveReceiver::LiveReceiver(SerialPort &port, const StopFlag &stopReceive, ListView &list, QObject *parent)
    : PortListener(port, stopReceive, parent), m_list(list)
{}

void LiveReceiver::start()
{
    if (!listen())
        return;
    if (!m_port.isOpen())
        linkLost();
    else
        takeWaiting();
}

void LiveReceiver::received(const QByteArray &bytes)
{
    // Every line that waits is shown; none is flushed away behind the one before it.
    QByteArray lines;
    qsizetype from = 0;
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', from)) {
        lines.append(m_current);
        m_current.clear();
        lines.append(bytes.constData() + from, cr + 1 - from);
        lines.append('\n');
        from = cr + 1;
    }
    m_current.append(bytes.constData() + from, bytes.size() - from);
    if (!lines.isEmpty())
        m_list.appendToList(lines);
}

void LiveReceiver::linkLost()
{
    // What the device delivered before it went is still in the buffer; a line cut off by the loss is kept as it
    // came, without a line end.
    received(takeAll());
    if (!m_current.isEmpty()) {
        m_list.appendToList(m_current);
        m_current.clear();
    }
    if (stopListening())
        Q_EMIT ended(End::LinkLost);
}

void LiveReceiver::stopped()
{
    if (stopListening())
        Q_EMIT ended(End::Stopped);
}
