// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "portlistener.h"
#include "waits.h"

#include <QByteArray>
#include <QTimer>

class ListView;

// What the memory download window shows besides its list.
class DownloadStatusView
{
public:
    virtual ~DownloadStatusView() = default;
    // "Downloading data, please wait..."
    virtual void showDownloading(bool shown) = 0;
};

// The memory download window's download: the download frame, then the record stream until 2 s pass without a
// byte (the scanner sends no end marker and no count). Each CR becomes CR LF, NULs are dropped, all other bytes
// stay as they came. The list is replaced only when something arrived.
class MemoryDownload : public PortListener
{
    Q_OBJECT
public:
    enum class End { Silence, Stopped, LinkLost };

    // silenceMs: the silence that ends the stream (ScannerTiming's DownloadSilenceMs).
    MemoryDownload(SerialPort &port, const StopFlag &stopReceive, ListView &list, DownloadStatusView &status,
                   int silenceMs, QObject *parent = nullptr);

    // Writes BA 05 16 and starts receiving; false (nothing started) when the frame could not be written.
    bool start();

    // The stream as the list shows it: CR becomes CR LF, NUL is dropped.
    static QByteArray listBytes(QByteArrayView received);

Q_SIGNALS:
    void finished(MemoryDownload::End end);

private:
    void received(const QByteArray &bytes) override;
    void linkLost() override;
    void stopped() override;
    void take(const QByteArray &bytes);
    void finish(End end);

    ListView &m_list;
    DownloadStatusView &m_status;
    QTimer m_silence;
    qint64 m_received = 0; // bytes prepared for the list in this download
};
