// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklock.h"

#include "simlink.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id the holder wrote into the lock file; 0 when it has not written it yet.
qint64 holderOf(int fd)
{
    char text[32] = {};
    const ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
    if (count <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, count).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

} // namespace

LinkLock::~LinkLock()
{
    release();
}

bool LinkLock::take(const QString &lockPath, const QString &link, QString &error)
{
    const QByteArray encoded = QFile::encodeName(lockPath);
    // A few rounds at most: only a holder that ends right between our open and our lock sends us round again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            error = systemErrorText("open") + QStringLiteral(" (the lock file %1)").arg(lockPath);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                const qint64 holder = holderOf(fd);
                error = QStringLiteral("%1 is already played by another scanner-sim%2; stop that one first")
                            .arg(link, holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString());
            } else {
                error = systemErrorText("flock") + QStringLiteral(" (the lock file %1)").arg(lockPath);
            }
            ::close(fd);
            return false;
        }
        // The holder before us removes the file as it ends: a lock on a file that no longer has the name is none.
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd, &held) == 0 && ::stat(encoded.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            // The number only serves the message a second simulator gives; the lock holds without it.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) == 0)
                (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
            m_fd = fd;
            m_path = lockPath;
            return true;
        }
        ::close(fd);
    }
    error = QStringLiteral("cannot take the lock file %1: it keeps being replaced").arg(lockPath);
    return false;
}

void LinkLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no newcomer locks a file that is about to lose its name.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
