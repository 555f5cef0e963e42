// SPDX-License-Identifier: GPL-3.0-or-later

#include "filenamecheck.h"

#include "fileio.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileNameCheck checkOutputFileName(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    // O_EXCL with O_NOFOLLOW: an existing file, directory or link of that name makes this fail with EEXIST
    // and stays exactly as it was.
    const int fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.constData());
        return FileNameCheck::Accepted;
    }
    // ENOTDIR: part of the path is a file, so that folder does not exist either.
    return errno == ENOENT || errno == ENOTDIR ? FileNameCheck::FolderMissing : FileNameCheck::Accepted;
}
