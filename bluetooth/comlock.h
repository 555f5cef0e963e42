// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Claims a COM number among the suite's own programs: an flock on folder()/COM<n>.lock, which
// holds the holder's process id. Used where no device file stands for the port (a Bluetooth scanner), so that a
// second program is told "busy" as on a tty. The lock goes with the process, so a crash leaves nothing behind.
class ComLock
{
public:
    enum class Result { Taken, HeldByOther, Failed };

    ComLock() = default;
    ~ComLock() { release(); }
    ComLock(const ComLock &) = delete;
    ComLock &operator=(const ComLock &) = delete;

    // $XDG_RUNTIME_DIR/zorvalinex; without XDG_RUNTIME_DIR a private folder of the user's in the temporary folder
    // (runtime-<user>/zorvalinex). Nothing is created. acquire() uses both folders only when they are real folders of
    // this user's that nobody else may enter, and the lock file only when it is no link.
    static QString folder();
    // The COM numbers there are: 1 to 255.
    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 255;
    static QString pathFor(int portNumber);
    // holderPid is the process the lock file names: the caller's own, unless the port service claims for another.
    Result acquire(int portNumber, qint64 holderPid = 0);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    int portNumber() const { return m_portNumber; }
    // With HeldByOther: the process that holds it, 0 when its file names none.
    qint64 holder() const { return m_holder; }
    // With Failed: why.
    QString errorText() const { return m_errorText; }

private:
    int m_fd = -1;
    int m_portNumber = 0;
    qint64 m_holder = 0;
    QString m_errorText;
};
