// SPDX-License-Identifier: GPL-3.0-or-later

#include "testfiles.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestFiles {

QString mountFullDisk(const QString &folder, const QList<std::pair<QString, QByteArray>> &files)
{
    // The reason is built from errno as it stands when the lambda is called, so it must run right
    // after the call that failed.
    const auto failed = [](const char *what) {
        return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    };
    // unshare(CLONE_NEWNS) and mount need root's privileges, so a plain user gets a readable
    // reason here rather than EPERM later.
    if (::geteuid() != 0)
        return QStringLiteral("a tmpfs of its own needs root");
    // The process enters its own mount namespace only once; later calls reuse it, so every tmpfs
    // stays inside this process. MS_REC applies the private propagation to every mount below the
    // root.
    static bool unshared = false;
    if (!unshared) {
        if (::unshare(CLONE_NEWNS) != 0)
            return failed("no mount namespace");
        // Nothing mounted from here on may reach the machine's own mount table.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("mounts stay shared");
        unshared = true;
    }
    const QByteArray path = QFile::encodeName(folder);
    // The 256 KiB size keeps the fill loop short.
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=256k") != 0)
        return failed("no tmpfs");
    // The files go in first, while there is still room for them.
    for (const auto &[name, bytes] : files)
        if (!write(folder + QLatin1Char('/') + name, bytes))
            return failed("a file could not be placed");
    const QByteArray filler = path + "/filler";
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed("no filler");
    const QByteArray chunk(4096, 'f');
    // Writes 4096-byte chunks until write no longer returns a positive count; a short last chunk
    // still counts as positive, and the write after it is the one that fails with ENOSPC.
    while (::write(fd, chunk.constData(), static_cast<size_t>(chunk.size())) > 0) {
    }
    // Saved before close, which could overwrite errno.
    const int error = errno;
    ::close(fd);
    // Any error other than ENOSPC means the disk was not proven full; errno is restored so that
    // failed reports that error.
    if (error != ENOSPC) {
        errno = error;
        return failed("the filler stopped early");
    }
    return {};
}

// MNT_DETACH detaches the tmpfs even while files on it are still open.
void unmountDisk(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written; Truncate drops older, longer
    // contents.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeFifo(const QString &path)
{
    // Fails when anything already exists at path.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QString realPath(const QString &path)
{
    // With a null buffer, realpath allocates the result with malloc, hence std::free; a missing
    // path or a dangling link gives null and an empty string.
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    const QString real = resolved ? QFile::decodeName(resolved) : QString();
    std::free(resolved);
    return real;
}

} // namespace TestFiles

// The thread starts in the initializer list and uses m_path, m_end and the other members, which
// exist by then because m_thread is declared last.
FifoRescue::FifoRescue(const QString &path, End end, int afterMs)
    : m_path(QFile::encodeName(path)), m_end(end), m_thread([this, afterMs] { run(afterMs); })
{}

FifoRescue::~FifoRescue()
{
    {
        // Setting m_stopping under the mutex before notifying means the thread either sees it in
        // the wait's predicate or is woken by notify_all; join then waits until it has closed its
        // descriptor.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FifoRescue::run(int afterMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate wait returns true when the destructor stopped it before the grace period ran
    // out; then nothing is opened and rescued stays false.
    if (m_wake.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return m_stopping; }))
        return;
    if (m_end == End::Writer) {
        // Only succeeds while somebody waits to read; that somebody then reads an end of file.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_rescued = true;
            ::close(fd);
        }
        return;
    }
    // A non-blocking open for reading succeeds even with no writer present, so as reader m_rescued
    // only tells that the grace period ran out.
    const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    m_rescued = true;
    char sink[4096];
    // The mutex is released during each 10 ms wait so the destructor can set m_stopping; every
    // round drains the pipe with non-blocking reads, so a writer is never held up by a full pipe.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopping; })) {
        while (::read(fd, sink, sizeof sink) > 0) {
        }
    }
    ::close(fd);
}
