// SPDX-License-Identifier: GPL-3.0-or-later

#include "runlog.h"

#include "fileio.h"
#include "privatefolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than the lines kept; a log that others let grow beyond it is cut back without being read whole.
constexpr qint64 MaxReadBytes = 4 * 1024 * 1024;

// Held while a run appends and trims: trimming replaces the file, so a line another Dravon appended meanwhile to the
// file being replaced would be lost. Taken with a short bounded wait, as a run never blocks on its log.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder) : m_fd(openRetrying(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY))
    {
        // Another Dravon ending at the same moment holds it for a few milliseconds at most: about 100 ms in all.
        constexpr int Attempts = 20;
        constexpr auto BetweenAttempts = std::chrono::milliseconds(5);
        for (int attempt = 0; m_fd >= 0 && attempt < Attempts; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            std::this_thread::sleep_for(BetweenAttempts);
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

} // namespace

RunLog::RunLog(QString folder, int keep) : m_folder(std::move(folder)), m_keep(keep) {}

QString RunLog::defaultFolder()
{
    // The base directory rules: an unset or relative XDG_STATE_HOME is ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/zorvalinex");
}

QString RunLog::path() const
{
    return m_folder + QStringLiteral("/dravon.log");
}

QString RunLog::stamp(const QDateTime &when)
{
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return when.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool RunLog::append(const QString &line, const QDateTime &when)
{
    if (!makePrivateFolder(m_folder))
        return false;
    // One entry is one line, whatever a file name in it holds, or trimming would count wrong.
    QString flat = line;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray entry = (stamp(when) + QLatin1Char(' ') + flat).toUtf8() + '\n';

    const FolderLock lock(m_folder);
    // Without waiting: a named pipe in the log's place must not hold the program; only a regular file is written.
    const OpenedFile log = openRegularFile(QFile::encodeName(path()), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (!log.ok())
        return false;
    const bool sent = writeAll(log.fd, entry).ok();
    // Some file systems report a failed write only when the file is closed.
    const bool written = closeReporting(log.fd) == 0 && sent;
    // Without the lock another run may be trimming; the next run trims instead.
    if (written && lock.held())
        trim();
    return written;
}

void RunLog::trim() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    const qint64 from = std::max<qint64>(0, size - MaxReadBytes);
    if (!file.seek(from))
        return;
    const QByteArray tail = file.read(size - from);
    file.close();

    // From the end back: the kept lines begin after the line end that precedes the oldest of them.
    qsizetype start = -1;
    qsizetype earliest = -1;
    qsizetype at = tail.size() - 1; // the newest line's own end
    for (int lines = 0; at > 0 && lines < m_keep;) {
        at = tail.lastIndexOf('\n', at - 1);
        if (at < 0)
            break;
        earliest = at;
        if (++lines == m_keep)
            start = at + 1;
    }
    if (start < 0) {
        if (from == 0)
            return;           // no more lines than kept
        start = earliest + 1; // the part read began inside a line
    }
    // Replaced whole, so that a failed write (a full disk) leaves the longer log rather than a cut one.
    replaceFile(path(), QByteArrayView(tail).sliced(start));
}
