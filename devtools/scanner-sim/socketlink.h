// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "linklock.h"
#include "simlink.h"

#include <QString>

// A Unix stream socket at a path, serving one client at a time, as a scanner serves one SPP connection. A client
// that closes its end is a scanner gone out of reach; the next one to connect finds it back. One simulator at a time
// holds the path, through PATH.lock.
class SocketLink : public SimLink
{
public:
    SocketLink() = default;
    ~SocketLink() override;

    bool open(const QString &path, QString &error);

    QString name() const override { return m_path; }
    int streamFd() const override { return m_client; }
    int listenFd() const override { return m_listener; }
    bool acceptClient() override;
    bool clientCanLeave() const override { return true; }
    // Closes the connection and goes on listening.
    bool dropClient() override;
    void close() override;

private:
    int m_listener = -1;
    int m_client = -1;
    QString m_path;
    LinkLock m_lock;
};

// A descriptor inherited already connected, such as one end of a socketpair: one client, and when it goes, the
// link is over.
class FdLink : public SimLink
{
public:
    FdLink() = default;
    ~FdLink() override;

    bool open(int fd, QString &error);

    QString name() const override { return QStringLiteral("fd %1").arg(m_number); }
    int streamFd() const override { return m_fd; }
    bool clientCanLeave() const override { return true; }
    bool dropClient() override;
    void close() override;

private:
    int m_fd = -1;
    int m_number = -1;
};
