// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandrunner.h"

#include "managercommands.h"
#include "managersession.h"
#include "managerview.h"
#include "portreply.h"
#include "waits.h"

CommandRunner::CommandRunner(ManagerSession &session, ManagerView &view) : m_session(session), m_view(view) {}

void CommandRunner::setBusy(const char *objectName, bool busy)
{
    int &count = m_busy[QByteArray(objectName)];
    count += busy ? 1 : -1;
    m_view.setButtonEnabled(objectName, count == 0);
}

void CommandRunner::run(const ManagerCommand &command)
{
    if (!m_session.isConnected()) {
        m_view.inform(Notice::ConnectComPort);
        return;
    }
    if (command.question != Question::None && !m_view.confirm(command.question))
        return;
    // Everything below belongs to this connection: if it ends meanwhile (Disconnect, a lost link, the program's
    // end), the command stops where it is and says nothing more.
    const std::shared_ptr<StopFlag> stop = m_session.connectionStop();
    if (stop->isRaised())
        return;
    SerialPort &port = m_session.port();
    // A scanner that switches off may drop the link before the pause is over; that is no loss to report.
    struct LinkEndExpectation
    {
        ManagerSession &session;
        bool expected;
        ~LinkEndExpectation()
        {
            if (expected)
                session.expectLinkEnd(false);
        }
    } expectation{m_session, command.disconnectAfter};
    if (command.disconnectAfter)
        m_session.expectLinkEnd(true);
    if (command.flushFirst)
        flushInput(port);
    for (const CommandStep &step : command.steps) {
        if (!step.frame.isEmpty()) {
            if (!port.sendBytes(step.frame))
                return;
        } else if (!pauseMs(step.pauseMs, stop.get())) {
            return;
        }
    }

    if (command.reply != ReplyUse::None) {
        setBusy(buttonName(command.busyButton), true);
        const Reply reply = readReply(port, command.replyLimitMs, stop.get());
        setBusy(buttonName(command.busyButton), false);
        const bool shown = command.reply == ReplyUse::Show || command.reply == ReplyUse::ShowVersion;
        switch (reply.end) {
        case ReplyEnd::Reply:
            if (shown)
                m_view.showReply(reply.text, command.reply == ReplyUse::ShowVersion);
            else if (command.reply == ReplyUse::DropAndFlush)
                flushInput(port);
            break;
        case ReplyEnd::Timeout:
            if (shown)
                m_view.inform(Notice::Timeout);
            break;
        case ReplyEnd::Stopped:
        case ReplyEnd::LinkLost:
            break;
        }
    }
    if (command.disconnectAfter && !stop->isRaised())
        m_session.disconnectPort();
}
