// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Keeps a second simulator off a link that one already plays: taking it over would leave the first unreachable, and
// the second would delete the link when it ends. It is an flock on a file beside the link, held while the simulator
// runs; the kernel drops it when the process dies, so a killed simulator never blocks the next one.
class LinkLock
{
public:
    LinkLock() = default;
    ~LinkLock();
    LinkLock(const LinkLock &) = delete;
    LinkLock &operator=(const LinkLock &) = delete;

    // Takes the lock at lockPath for the link; false, with a message naming the holder, when another has it.
    bool take(const QString &lockPath, const QString &link, QString &error);
    // Removes the lock file and lets go.
    void release();

private:
    int m_fd = -1;
    QString m_path;
};
