// SPDX-License-Identifier: GPL-3.0-or-later

#include "livedatawindow.h"

#include "managermessages.h"
#include "managersession.h"

#include <QPushButton>
#include <QTimer>

namespace {
// The window is drawn before its reading starts, so that the first lines land in a list the operator sees.
constexpr int ReceiveStartDelayMs = 200;
} // namespace

LiveDataWindow::LiveDataWindow(ManagerSession &session, QWidget *parent)
    : ReceivingWindow(session, "RX", ManagerMessages::LiveCaption, parent),
      m_receiver(session.port(), m_stopReceive, *m_list), m_startTimer(new QTimer(this))
{
    // Made in screen order, one statement each: the order of making is the Tab order and the order a screen
    // reader reads, and the arguments of one call are made in no fixed order.
    QPushButton *clear = clearButton(ListActions::ClearRule::AtOnce);
    QPushButton *quit = quitButton("Command3");
    QPushButton *append = appendButton("Command1");
    QPushButton *remove = deleteButton();
    layOut(nullptr, {clear, quit}, {append, remove});
    m_startTimer->setObjectName(QStringLiteral("Timer1"));
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(ReceiveStartDelayMs);
    connect(m_startTimer, &QTimer::timeout, &m_receiver, &LiveReceiver::start);
}

void LiveDataWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_receiver.isRunning() && !m_startTimer->isActive() && !m_stopReceive.isRaised())
        m_startTimer->start();
}
