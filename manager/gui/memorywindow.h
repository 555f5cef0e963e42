// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "memorydownload.h"
#include "receivingwindow.h"

class QLabel;

// The memory download window `RX1`: downloads the records stored in the scanner into its list on request.
class MemoryWindow : public ReceivingWindow, private DownloadStatusView
{
    Q_OBJECT
public:
    MemoryWindow(ManagerSession &session, QWidget *parent);

private:
    void downloadData();
    void applyRules();
    void showDownloading(bool shown) override;

    MemoryDownload m_download;
    QLabel *m_busyLabel;
    QPushButton *m_downloadButton = nullptr;
};
