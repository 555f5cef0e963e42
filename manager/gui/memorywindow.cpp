// SPDX-License-Identifier: GPL-3.0-or-later

#include "memorywindow.h"

#include "managermessages.h"
#include "managersession.h"

#include <QLabel>
#include <QPushButton>

MemoryWindow::MemoryWindow(ManagerSession &session, QWidget *parent)
    : ReceivingWindow(session, "RX1", ManagerMessages::MemoryCaption, parent),
      m_download(session.port(), m_stopReceive, *m_list, *this, session.timing().DownloadSilenceMs),
      m_busyLabel(new QLabel(ManagerMessages::Downloading, this))
{
    m_busyLabel->setObjectName(QStringLiteral("Label1"));
    m_busyLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_busyLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_busyLabel->setPalette(palette);
    // Hidden, it still keeps its room, so the window does not change size during a download.
    QSizePolicy keepRoom = m_busyLabel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_busyLabel->setSizePolicy(keepRoom);
    m_busyLabel->hide();
    // Made in screen order, one statement each: the order of making is the Tab order and the order a screen
    // reader reads.
    QPushButton *clear = clearButton(ListActions::ClearRule::AskFirst);
    m_downloadButton = button("Command17", ManagerMessages::DownloadButton);
    QPushButton *quit = quitButton("Command1");
    QPushButton *append = appendButton("Command3");
    QPushButton *remove = deleteButton();
    layOut(m_busyLabel, {clear, m_downloadButton, quit}, {append, remove});
    connect(m_downloadButton, &QPushButton::clicked, this, &MemoryWindow::downloadData);
    connect(&m_download, &MemoryDownload::finished, this, &MemoryWindow::applyRules);
}

void MemoryWindow::downloadData()
{
    if (m_download.isRunning())
        return;
    // The link may have gone since the window opened.
    if (!m_session.isConnected()) {
        inform(Notice::ConnectComPort);
        return;
    }
    if (!confirm(Question::Download) || !m_session.isConnected())
        return;
    m_download.start();
    applyRules();
}

void MemoryWindow::applyRules()
{
    // A second download inside a running one would only mix the two streams.
    m_downloadButton->setEnabled(!m_download.isRunning());
}

void MemoryWindow::showDownloading(bool shown)
{
    m_busyLabel->setVisible(shown);
}
