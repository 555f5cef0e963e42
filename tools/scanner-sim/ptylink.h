// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The pseudo-terminal a client opens as <dir>/COM<n>.
class PtyLink
{
public:
    PtyLink() = default;
    ~PtyLink();
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    bool open(const QString &dir, int port, QString &error);
    // Closes both ends, so a client still holding the device sees a hang-up, and removes the link.
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString linkPath() const { return m_linkPath; }
    // Bytes sent that the client has not read yet.
    int unreadByClient() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_linkPath;
};
