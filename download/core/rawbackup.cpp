// SPDX-License-Identifier: GPL-3.0-or-later

#include "rawbackup.h"

#include "disksync.h"
#include "dravonnotices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Prefix = QStringLiteral("download-");
const QString Suffix = QStringLiteral(".raw");

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RawBackup::RawBackup(QString folder, int keep)
    : m_folder(std::move(folder)), m_keep(std::max(keep, 1)), m_sync(syncDescriptor)
{}

QString RawBackup::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zorvalinex/raw");
}

QString RawBackup::newCopyPath() const
{
    // UTC never runs backwards at a daylight-saving change; the fixed-width sequence keeps two copies of one
    // millisecond in order, after each other and never before a copy without one.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    for (int sequence = 0; sequence < 1000; ++sequence) {
        const QString path =
            QStringLiteral("%1/%2%3-%4%5")
                .arg(m_folder, Prefix, stamp, QString::number(sequence).rightJustified(3, u'0'), Suffix);
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool RawBackup::save(const QByteArray &bytes)
{
    m_savedPath.clear();
    m_failure.clear();
    if (m_folder.isEmpty()) {
        m_failure = DravonNotices::NoBackupFolder;
        return false;
    }
    // Folders made now must reach the disk as entries of their parents too; deepest first.
    QStringList created;
    for (QString folder = QDir::cleanPath(m_folder); !QFileInfo::exists(folder) && folder != QFileInfo(folder).path();
         folder = QFileInfo(folder).path())
        created.append(folder);
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir()) {
        m_failure = DravonNotices::backupFolderNotMade(m_folder);
        return false;
    }
    const QString path = newCopyPath();
    if (path.isEmpty()) {
        m_failure = DravonNotices::noFreeBackupName(m_folder);
        return false;
    }
    if (!writeAndSync(path, bytes))
        return false;
    // The scanner is erased on the grounds that this copy is on disk: its folder entry must be there too.
    errno = 0;
    bool synced = syncFolder(QFile::encodeName(m_folder), m_sync);
    for (const QString &folder : std::as_const(created))
        synced = syncFolder(QFile::encodeName(QFileInfo(folder).path()), m_sync) && synced;
    if (!synced) {
        m_failure = DravonNotices::backupFolderNotSynced(m_folder, systemText(errno ? errno : EIO));
        QFile::remove(path);
        return false;
    }
    m_savedPath = path;
    removeOldCopies();
    return true;
}

bool RawBackup::writeAndSync(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_failure = systemText(errno);
        return false;
    }
    const char *data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    errno = 0;
    if (error == 0 && !m_sync(fd))
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        m_failure = systemText(error);
        QFile::remove(path);
        return false;
    }
    return true;
}

void RawBackup::removeOldCopies() const
{
    // Newest first by the time the file system gives each copy, not by name: a name says nothing when the clock was
    // once set wrong. The copy just written stays whatever the others claim.
    QFileInfoList copies = QDir(m_folder).entryInfoList({Prefix + QLatin1Char('*') + Suffix}, QDir::Files);
    copies.removeIf(
        [this](const QFileInfo &copy) { return copy.absoluteFilePath() == QFileInfo(m_savedPath).absoluteFilePath(); });
    std::sort(copies.begin(), copies.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime aTime = a.lastModified();
        const QDateTime bTime = b.lastModified();
        return aTime != bTime ? aTime > bTime : a.fileName() > b.fileName();
    });
    for (qsizetype i = m_keep - 1; i < copies.size(); ++i)
        QFile::remove(copies.at(i).absoluteFilePath());
}
