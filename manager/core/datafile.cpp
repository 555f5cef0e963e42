// SPDX-License-Identifier: GPL-3.0-or-later

#include "datafile.h"

#include "managermessages.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

DataFile::DataFile(QString path) : m_path(std::move(path)) {}

QString DataFile::inWorkingDirectory()
{
    return QDir::current().absoluteFilePath(ManagerMessages::DataFileName);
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
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        result.reason = systemReason(errno);
        return result;
    }
    while (result.written < result.wanted) {
        const ssize_t n = ::write(fd, bytes.constData() + result.written, size_t(result.wanted - result.written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            result.reason = n < 0 ? systemReason(errno) : QStringLiteral("the file takes no more bytes");
            break;
        }
        result.written += n;
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && result.reason.isEmpty() && errno != EINTR)
        result.reason = systemReason(errno);
    return result;
}

void DataFile::remove() const
{
    QFile::remove(m_path);
}
