// SPDX-License-Identifier: GPL-3.0-or-later

#include "testfiles.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestFiles {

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
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QString realPath(const QString &path)
{
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    const QString real = resolved ? QFile::decodeName(resolved) : QString();
    std::free(resolved);
    return real;
}

} // namespace TestFiles

FifoRescue::FifoRescue(const QString &path, End end, int afterMs)
    : m_path(QFile::encodeName(path)), m_end(end), m_thread([this, afterMs] { run(afterMs); })
{}

FifoRescue::~FifoRescue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FifoRescue::run(int afterMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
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
    const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    m_rescued = true;
    char sink[4096];
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopping; })) {
        while (::read(fd, sink, sizeof sink) > 0) {
        }
    }
    ::close(fd);
}
