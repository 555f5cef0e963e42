// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "portlistener.h"

class ListView;

// The live data window's receive loop: every line the scanner sends unasked goes to the list, in order, ended by
// CR LF; a burst is shown in pieces as large as what waits, not byte by byte.
class LiveReceiver : public PortListener
{
    Q_OBJECT
public:
    enum class End { Stopped, LinkLost };

    LiveReceiver(SerialPort &port, const StopFlag &stopReceive, ListView &list, QObject *parent = nullptr);

    // Takes what already waits, then everything that comes, until StopReceive or a lost link.
    void start();

Q_SIGNALS:
    void ended(LiveReceiver::End end);

private:
    void received(const QByteArray &bytes) override;
    void linkLost() override;
    void stopped() override;

    ListView &m_list;
    // Received since the last CR.
    QByteArray m_current;
};
