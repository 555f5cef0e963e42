// SPDX-License-Identifier: GPL-3.0-or-later

#include "disksync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool syncDescriptor(int fd)
{
    // EINVAL counts as synced: the file system cannot sync this kind of file.
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool syncFolder(const QByteArray &folder, const std::function<bool(int)> &sync)
{
    int fd;
    do {
        // Retried while a signal interrupts open (EINTR); any other failure returns false without
        // calling sync.
        fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool synced = sync(fd);
    ::close(fd);
    return synced;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "data/out.csv" gives "data", "out.csv" gives ".", "/out.csv" gives "/".
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}
