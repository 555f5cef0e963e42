// SPDX-License-Identifier: GPL-3.0-or-later

#include "datafile.h"

#include "fileio.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DataFile::DataFile(QString path) : m_path(std::move(path)) {}

QString DataFile::inWorkingDirectory()
{
    return QDir::current().absoluteFilePath(QStringLiteral("DATA.TXT"));
}

QByteArray DataFile::appendedBytes(const QByteArray &listText)
{
    QByteArray bytes = listText;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    bytes.append("\r\n");
    return bytes;
}

AppendResult DataFile::append(const QByteArray &listText) const
{
    const QByteArray bytes = appendedBytes(listText);
    AppendResult result;
    result.wanted = bytes.size();
    const OpenedFile file = openRegularFile(QFile::encodeName(m_path), O_WRONLY | O_APPEND | O_CREAT);
    if (!file.ok()) {
        result.error = file.error;
        result.kind = file.kind;
        return result;
    }
    struct stat before = {};
    if (::fstat(file.fd, &before) != 0) {
        result.error = errno;
        ::close(file.fd);
        return result;
    }
    const WriteResult write = writeAll(file.fd, bytes);
    result.written = write.written;
    result.error = write.error;
    // A cut line would glue itself to the next append: what was there before stays exactly as it was.
    if (!write.ok() && write.written > 0)
        result.undone = ::ftruncate(file.fd, before.st_size) == 0;
    // Some file systems report a failed write only when the file is closed.
    if (const int error = closeReporting(file.fd); error != 0 && result.error == 0)
        result.error = error;
    return result;
}

void DataFile::remove() const
{
    QFile::remove(m_path);
}
