// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "linklock.h"
#include "simlink.h"

#include <QString>

// The pseudo-terminal a client opens as <dir>/COM<n>, held by one simulator at a time through <dir>/COM<n>.lock.
class PtyLink : public SimLink
{
public:
    PtyLink() = default;
    ~PtyLink() override;

    bool open(const QString &dir, int port, QString &error);

    QString name() const override { return m_linkPath; }
    int streamFd() const override { return m_master; }
    bool clientCanLeave() const override { return false; }
    bool closeDropsUnread() const override { return true; }
    // What the client's side of the line holds unread.
    int unreadByClient() const override;
    // Hangs the line up for good: a client still holding the device sees a hang-up, and the link goes.
    bool dropClient() override;
    // Closes both ends, so a client still holding the device sees a hang-up, and removes the link.
    void close() override;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_linkPath;
    LinkLock m_lock;
};
