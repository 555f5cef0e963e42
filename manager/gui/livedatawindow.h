// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "livereceiver.h"
#include "receivingwindow.h"

class QTimer;

// The live data window `RX`: shows every line the scanner sends unasked. It sends nothing; it reads through the
// main window's port, from 200 ms after opening until it closes.
class LiveDataWindow : public ReceivingWindow
{
    Q_OBJECT
public:
    LiveDataWindow(ManagerSession &session, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    LiveReceiver m_receiver;
    QTimer *m_startTimer;
};
