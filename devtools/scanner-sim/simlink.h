// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where the simulated scanner meets its client: a pseudo-terminal, a Unix socket or an inherited descriptor.
// The scanner reads and writes the same bytes on each; only how a client comes and goes differs.
class SimLink
{
public:
    SimLink() = default;
    virtual ~SimLink() = default;
    SimLink(const SimLink &) = delete;
    SimLink &operator=(const SimLink &) = delete;

    // What the "ready" line names: the device link, the socket's path, or the descriptor.
    virtual QString name() const = 0;
    // The stream bytes are read from and written to; -1 while no client is connected.
    virtual int streamFd() const = 0;
    // While no client is connected: the descriptor that becomes readable when one arrives; -1 when none can.
    virtual int listenFd() const { return -1; }
    // Takes the client waiting at listenFd(); false when there was none after all.
    virtual bool acceptClient() { return false; }
    // True when reading nothing (end of file) means the client has gone. On a pty it does not: the line stays up
    // between clients.
    virtual bool clientCanLeave() const = 0;
    // Whether closing the link throws away what the client has not read yet; then unreadByClient() tells how much
    // that is. On a socket the client reads it all before it finds the end.
    virtual bool closeDropsUnread() const { return false; }
    virtual int unreadByClient() const { return 0; }
    // Ends the link with the current client, because it left or as a vanishing scanner would. True when the link
    // then waits for the next client; false when it is over.
    virtual bool dropClient() = 0;
    // Closes everything and removes what the link put into the file system.
    virtual void close() = 0;
};

// "what: the system's reason", for the errno of a call that just failed.
QString systemErrorText(const char *what);
