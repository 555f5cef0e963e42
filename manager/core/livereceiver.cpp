#include "livereceiver.h"

#include "managerview.h"
#include "serialport.h"
#include "waits.h"

LiveReceiver::LiveReceiver(SerialPort &port, const StopFlag &stopReceive, ListView &list, QObject *parent)
    : QObject(parent), m_port(port), m_stop(stopReceive), m_list(list)
{}

void LiveReceiver::start()
{
    if (m_running)
        return;
    if (m_stop.isRaised())
        return;
    m_running = true;
    connect(&m_port, &SerialPort::readyRead, this, &LiveReceiver::takeWaiting);
    connect(&m_port, &SerialPort::linkFailed, this, &LiveReceiver::onLinkFailed);
    connect(&m_stop, &StopFlag::raised, this, [this] { finish(End::Stopped); });
    if (!m_port.isOpen()) {
        onLinkFailed();
        return;
    }
    takeWaiting();
}

void LiveReceiver::takeWaiting()
{
    if (!m_running)
        return;
    if (m_stop.isRaised()) {
        finish(End::Stopped);
        return;
    }
    m_port.setReadLength(0);
    const QByteArray bytes = m_port.takeInput();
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

void LiveReceiver::onLinkFailed()
{
    if (!m_running)
        return;
    // What the device delivered before it went is still in the buffer; a line cut off by the loss is kept as it
    // came, without a line end.
    takeWaiting();
    if (!m_current.isEmpty()) {
        m_list.appendToList(m_current);
        m_current.clear();
    }
    finish(End::LinkLost);
}

void LiveReceiver::finish(End end)
{
    if (!m_running)
        return;
    m_running = false;
    disconnect(&m_port, nullptr, this, nullptr);
    disconnect(&m_stop, nullptr, this, nullptr);
    Q_EMIT ended(end);
}
