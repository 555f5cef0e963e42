// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// The lock file by which Linux programs on serial lines (minicom, cu, QSerialPort) tell each other that a device is
// taken: <lock folder>/LCK..<device name>, holding the holder's process id in ASCII. A lock whose holder no longer
// runs is stale and removed.
class UucpLock
{
public:
    enum class Result { Taken, HeldByOther, NotTaken };

    UucpLock() = default;
    ~UucpLock() { release(); }
    UucpLock(const UucpLock &) = delete;
    UucpLock &operator=(const UucpLock &) = delete;

    // /var/lock unless a test pointed it elsewhere (useFolderForTests, or SPP_LOCK_DIR for a program it runs).
    static QString folder();
    // Tests only: lock files go to this folder from now on, so that no test depends on or litters the real one.
    static void useFolderForTests(const QString &folder);
    // "LCK.." and the device's path after /dev/ with '/' turned into '_': /dev/pts/3 gives "LCK..pts_3".
    static QString fileNameFor(const QString &device);

    // What the lock file for the device (its real path) in this folder says, read only: nothing is taken or removed.
    struct State
    {
        QString path;
        bool present = false;
        qint64 holder = 0;    // 0: the file names no process (or cannot be read)
        bool running = false; // the holder runs; a present lock whose holder does not is stale
    };
    static State inspect(const QString &folder, const QString &device);

    // Takes the lock for the device (its real path, links resolved). HeldByOther: a running program holds it (holder()
    // says which, 0 when its file names none). NotTaken: the lock folder cannot be written; the device is free as far
    // as lock files tell.
    Result acquire(const QString &device);
    // Removes our lock file, if we hold one and it still names us.
    void release();

    qint64 holder() const { return m_holder; }
    QString path() const { return m_path; }

private:
    QString m_path;
    qint64 m_holder = 0;
    bool m_held = false;
};
