// SPDX-License-Identifier: GPL-3.0-or-later

#include "uucplock.h"

#include "fileio.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString &lockFolder()
{
    // SPP_LOCK_DIR is a test hook, read only when set: a test that runs a program as a child process keeps the lock
    // files in a folder of its own, as useFolderForTests does within the test.
    static QString folder = qEnvironmentVariableIsEmpty("SPP_LOCK_DIR") ? QStringLiteral("/var/lock")
                                                                        : qEnvironmentVariable("SPP_LOCK_DIR");
    return folder;
}

// The holder's process id: leading blanks, then digits, as minicom and cu write it (and as the first line of
// QSerialPort's lock file). 0 when the file is empty, unreadable or holds something else.
qint64 readHolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    const QByteArray content = QByteArray(text, n).trimmed();
    qsizetype digits = 0;
    while (digits < content.size() && content[digits] >= '0' && content[digits] <= '9')
        ++digits;
    bool ok = false;
    const qint64 pid = content.left(digits).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool isRunning(qint64 pid)
{
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString UucpLock::folder()
{
    return lockFolder();
}

void UucpLock::useFolderForTests(const QString &folder)
{
    lockFolder() = folder;
}

QString UucpLock::fileNameFor(const QString &device)
{
    const QString dev = QStringLiteral("/dev/");
    QString name = device.startsWith(dev) ? device.mid(dev.size()) : device.section(QLatin1Char('/'), -1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

UucpLock::State UucpLock::inspect(const QString &folder, const QString &device)
{
    State state;
    state.path = folder + QLatin1Char('/') + fileNameFor(device);
    const QByteArray path = QFile::encodeName(state.path);
    struct stat info = {};
    // lstat: acquire's exclusive create fails on any name there, a dangling link included.
    state.present = ::lstat(path.constData(), &info) == 0;
    if (!state.present)
        return state;
    state.holder = readHolder(path);
    state.running = state.holder > 0 && isRunning(state.holder);
    return state;
}

UucpLock::Result UucpLock::acquire(const QString &device)
{
    release();
    m_holder = 0;
    m_path = folder() + QLatin1Char('/') + fileNameFor(device);
    const QByteArray path = QFile::encodeName(m_path);
    // Twice at most: once more after removing a stale lock.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Ten columns, right-aligned, and a line feed: the form every other program reads.
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
        // Exclusive: whoever creates the name holds the device. A file not written whole is gone again.
        const int error = createNewFile(path, QByteArrayView(text, length), 0644);
        if (error == 0) {
            m_held = true;
            return Result::Taken;
        }
        if (error != EEXIST)
            return Result::NotTaken;
        const qint64 holder = readHolder(path);
        // A file that names no process may be one being written this very moment: never take it away.
        if (holder == 0 || isRunning(holder)) {
            m_holder = holder;
            return Result::HeldByOther;
        }
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return Result::NotTaken; // stale, but not ours to remove: the device is free all the same
    }
    return Result::NotTaken;
}

void UucpLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    const QByteArray path = QFile::encodeName(m_path);
    // Someone may have removed a lock they took for stale and taken their own: leave theirs alone.
    if (readHolder(path) == ::getpid())
        ::unlink(path.constData());
}
