// SPDX-License-Identifier: GPL-3.0-or-later

#include "memorydownload.h"

#include "commandframe.h"
#include "managerview.h"
#include "serialport.h"
#include "waits.h"

MemoryDownload::MemoryDownload(SerialPort &port, const StopFlag &stopReceive, ListView &list,
                               DownloadStatusView &status, int silenceMs, QObject *parent)
    : PortListener(port, stopReceive, parent), m_list(list), m_status(status)
{
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer);
    m_silence.setInterval(silenceMs);
    connect(&m_silence, &QTimer::timeout, this, [this] { finish(End::Silence); });
}

QByteArray MemoryDownload::listBytes(QByteArrayView received)
{
    QByteArray out;
    out.reserve(received.size() + received.size() / 8);
    for (char c : received) {
        if (c == '\0')
            continue;
        out.append(c);
        if (c == '\r')
            out.append('\n');
    }
    return out;
}

bool MemoryDownload::start()
{
    if (isRunning() || m_stop.isRaised() || !m_port.sendBytes(CommandFrame::command(CommandFrame::Op::Download)))
        return false;
    listen();
    m_received = 0;
    m_status.showDownloading(true);
    m_silence.start();
    // Whatever already waits counts as the start of the stream, as it would for a loop reading the buffer.
    QMetaObject::invokeMethod(this, &MemoryDownload::takeWaiting, Qt::QueuedConnection);
    return true;
}

void MemoryDownload::received(const QByteArray &bytes)
{
    m_silence.start();
    take(bytes);
}

void MemoryDownload::linkLost()
{
    // Bytes that came before the link went are part of the download.
    take(takeAll());
    finish(End::LinkLost);
}

void MemoryDownload::stopped()
{
    finish(End::Stopped);
}

void MemoryDownload::take(const QByteArray &bytes)
{
    const QByteArray shown = listBytes(bytes);
    if (shown.isEmpty())
        return;
    m_received += shown.size();
    m_list.prepareReplacement(shown);
}

void MemoryDownload::finish(End end)
{
    if (!stopListening())
        return;
    m_silence.stop();
    m_status.showDownloading(false);
    if (end != End::LinkLost)
        flushInput(m_port);
    // Quit or the close box during a download: the received text is lost, the list stays as it was.
    if (end == End::Stopped || m_received == 0)
        m_list.dropReplacement();
    else
        m_list.commitReplacement();
    Q_EMIT finished(end);
}
