// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Room left on the pretended full disk of the tests; negative: no pretence.
qint64 g_roomForTests = -1;

// Follows links to the file they finally name, so that replacing a linked file replaces the file, not the link.
QByteArray resolveLinks(QByteArray path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info = {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n <= 0 || n >= target.size())
            return path;
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path;
}

// A new name beside the file, made exclusively so that nothing already there is ever written over.
int createAside(const QByteArray &path, mode_t mode, QByteArray &aside)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : path.left(slash + 1);
    const QByteArray name = slash < 0 ? path : path.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = folder + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = openRetrying(aside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

int openRetrying(const QByteArray &path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FileKind fileKindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    return FileKind::Other;
}

OpenedFile openRegularFile(const QByteArray &path, int flags, mode_t mode)
{
    OpenedFile opened;
    const int fd = openRetrying(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    struct stat info = {};
    if (fd < 0) {
        opened.error = errno;
        // A named pipe with nobody reading answers "no such device or address": say what stands there instead.
        if (opened.error == ENXIO && ::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
            opened.kind = fileKindOf(info.st_mode);
            opened.error = 0;
        }
        return opened;
    }
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.kind = fileKindOf(info.st_mode);
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    return opened;
}

WriteResult writeAll(int fd, QByteArrayView first, QByteArrayView second)
{
    const qint64 total = first.size() + second.size();
    WriteResult result;
    while (result.written < total) {
        iovec parts[2];
        int count = 0;
        if (result.written < first.size())
            parts[count++] = {const_cast<char *>(first.data() + result.written),
                              static_cast<size_t>(first.size() - result.written)};
        const qint64 secondDone = std::max<qint64>(0, result.written - first.size());
        if (secondDone < second.size())
            parts[count++] = {const_cast<char *>(second.data() + secondDone),
                              static_cast<size_t>(second.size() - secondDone)};
        if (g_roomForTests >= 0) {
            // The system writes what fits and refuses the next call, as a disk filling up does.
            if (g_roomForTests == 0) {
                result.error = ENOSPC;
                return result;
            }
            qint64 room = g_roomForTests;
            for (int i = 0; i < count; ++i) {
                parts[i].iov_len = static_cast<size_t>(std::min<qint64>(room, static_cast<qint64>(parts[i].iov_len)));
                room -= static_cast<qint64>(parts[i].iov_len);
            }
        }
        const ssize_t n = ::writev(fd, parts, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            return result;
        }
        if (n == 0) {
            result.error = EIO;
            return result;
        }
        if (g_roomForTests >= 0)
            g_roomForTests -= n;
        result.written += n;
    }
    return result;
}

int closeReporting(int fd)
{
    // After EINTR the descriptor is closed all the same on Linux; only a real error says data may be lost.
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

bool syncDescriptor(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool syncFolder(const QByteArray &folder, const std::function<bool(int)> &sync)
{
    const int fd = openRetrying(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = sync(fd);
    ::close(fd);
    return synced;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

int replaceFile(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    struct stat existing = {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;
    // A file its owner made read-only stays as it is, even though the folder would let it be replaced.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return errno;

    // A replaced file keeps its permissions; until they are set the copy is the owner's alone.
    QByteArray aside;
    const int fd = createAside(target, exists ? 0600 : 0666, aside);
    if (fd < 0)
        return errno;
    int error = 0;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    if (error == 0)
        error = writeAll(fd, bytes).error;
    errno = 0;
    if (error == 0 && !syncDescriptor(fd))
        error = errno ? errno : EIO;
    if (const int closed = closeReporting(fd); error == 0)
        error = closed;
    if (error == 0 && ::rename(aside.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(aside.constData());
        return error;
    }
    // The new entry must reach the disk too; the file is whole either way, so a folder that cannot sync is no failure.
    syncFolder(folderOf(target));
    return 0;
}

int createNewFile(const QByteArray &path, QByteArrayView bytes, mode_t mode)
{
    const int fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes).error;
    if (const int closed = closeReporting(fd); error == 0)
        error = closed;
    // Half a file under a claimed name would read as someone else's: the name is given back instead.
    if (error != 0)
        ::unlink(path.constData());
    return error;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setDiskRoomForTests(qint64 bytes)
{
    g_roomForTests = bytes;
}
