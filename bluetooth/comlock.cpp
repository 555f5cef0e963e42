// SPDX-License-Identifier: GPL-3.0-or-later

#include "comlock.h"

#include "linkmessages.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString ComLock::pathFor(int portNumber)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/zorvalinex/COM%1.lock").arg(portNumber);
}

QString ComLock::programName(qint64 pid)
{
    if (pid <= 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.read(64).trimmed());
}

ComLock::Result ComLock::acquire(int portNumber, qint64 holderPid)
{
    release();
    m_holder = 0;
    m_errorText.clear();
    const QString path = pathFor(portNumber);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_errorText = LinkMessages::cannotCreate(folder);
        return Result::Failed;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errorText = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[32] = {};
        const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        if (got > 0)
            m_holder = QByteArray(text, got).trimmed().toLongLong();
        return Result::HeldByOther;
    }
    // The file stays when released: removing it would race with a program that has just opened it.
    const QByteArray pid = QByteArray::number(holderPid > 0 ? holderPid : static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.constData(), static_cast<std::size_t>(pid.size()), 0) != pid.size()) {
        // The flock still keeps others out; only the process id they are told is missing.
    }
    m_fd = fd;
    m_portNumber = portNumber;
    return Result::Taken;
}

void ComLock::release()
{
    if (m_fd < 0)
        return;
    // Empty before letting go, so that nobody reads our id after we left.
    if (::ftruncate(m_fd, 0) != 0) {
        // Harmless: the next holder writes its own id over it.
    }
    ::close(m_fd);
    m_fd = -1;
    m_portNumber = 0;
}
