#include "rawbackup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAllAndSync(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace

RawBackup::RawBackup(QString folder, int keep) : m_folder(std::move(folder)), m_keep(keep) {}

QString RawBackup::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zorvalinex/raw");
}

bool RawBackup::save(const QByteArray &bytes)
{
    m_savedPath.clear();
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = m_folder + QStringLiteral("/download-") + stamp + QStringLiteral(".raw");
    // Two runs within the same millisecond must not overwrite each other's copy.
    for (int n = 1; QFile::exists(path); ++n)
        path = m_folder + QStringLiteral("/download-") + stamp + QLatin1Char('-') + QString::number(n) +
               QStringLiteral(".raw");
    if (!writeAllAndSync(path, bytes))
        return false;
    m_savedPath = path;
    removeOldCopies();
    return true;
}

void RawBackup::removeOldCopies() const
{
    QDir dir(m_folder);
    // The stamp sorts by time, so the names sort oldest first.
    const QStringList copies = dir.entryList({QStringLiteral("download-*.raw")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + m_keep < copies.size(); ++i)
        dir.remove(copies[i]);
}
