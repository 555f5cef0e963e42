// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>

class ManagerSession;
class ManagerView;
struct ManagerCommand;

// Runs the main window's scanner commands: connection test, question, frames and pauses, the reply wait with its
// button greyed, and what is shown after it.
class CommandRunner
{
public:
    CommandRunner(ManagerSession &session, ManagerView &view);

    void run(const ManagerCommand &command);

private:
    void setBusy(const char *objectName, bool busy);

    ManagerSession &m_session;
    ManagerView &m_view;
    // Waits nest (a command may start during another's wait), so a button is greyed while any wait wants it.
    QHash<QByteArray, int> m_busy;
};
