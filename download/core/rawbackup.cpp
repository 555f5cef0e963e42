// SPDX-License-Identifier: GPL-3.0-or-later

#include "rawbackup.h"

#include "dravonnotices.h"
#include "fileio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace {

const QString Prefix = QStringLiteral("download-");
const QString Suffix = QStringLiteral(".raw");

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
    const int fd = openRetrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        m_failure = systemText(errno);
        return false;
    }
    int error = writeAll(fd, bytes).error;
    errno = 0;
    if (error == 0 && !m_sync(fd))
        error = errno ? errno : EIO;
    if (const int closed = closeReporting(fd); error == 0)
        error = closed;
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
