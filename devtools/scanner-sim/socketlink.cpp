// SPDX-License-Identifier: GPL-3.0-or-later

#include "socketlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// close() closes both sockets, removes the socket file and releases the lock.
SocketLink::~SocketLink()
{
    close();
}

// Checks the path length before it creates anything. It takes PATH.lock before it looks at PATH,
// so that only the holder of the lock removes a socket left behind there.
bool SocketLink::open(const QString &path, QString &error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray encoded = QFile::encodeName(absolute);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so a path one byte shorter than sun_path keeps the NUL that ends it;
    // a path as long as sun_path is refused.
    if (encoded.size() >= qsizetype(sizeof address.sun_path)) {
        error = QStringLiteral("the socket path %1 is longer than the %2 bytes a socket address holds")
                    .arg(absolute)
                    .arg(sizeof address.sun_path - 1);
        return false;
    }
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    if (!QDir().mkpath(QFileInfo(absolute).path())) {
        error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(absolute).path());
        return false;
    }
    // On failure, only the folder made above is left behind.
    if (!m_lock.take(absolute + QStringLiteral(".lock"), absolute, error))
        return false;
    struct stat existing;
    if (::lstat(encoded.constData(), &existing) == 0) {
        // We hold the lock, so a socket there was left by a simulator that was killed and may go; anything else is
        // not ours to remove.
        if (!S_ISSOCK(existing.st_mode)) {
            error = QStringLiteral("%1 exists and is not a socket").arg(absolute);
            return false;
        }
        ::unlink(encoded.constData());
    }

    // Non-blocking, so accept4 in acceptClient returns at once when the waiting client has already
    // gone.
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        error = systemErrorText("socket");
        return false;
    }
    if (::bind(m_listener, reinterpret_cast<const struct sockaddr *>(&address), sizeof address) != 0) {
        error = systemErrorText("bind");
        // m_path is still empty here, so close() does not unlink a path this link never bound.
        close();
        return false;
    }
    // Set only after a successful bind: from now on close() removes the socket file.
    m_path = absolute;
    // Clients that come while one is served wait their turn, as the next connection attempt would.
    if (::listen(m_listener, 8) != 0) {
        error = systemErrorText("listen");
        close();
        return false;
    }
    return true;
}

// Refuses a second client while one is being served; the others wait in the listen backlog.
// accept4 fails, and this returns false, when the waiting client gave up before it was taken.
bool SocketLink::acceptClient()
{
    if (m_listener < 0 || m_client >= 0)
        return false;
    m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return m_client >= 0;
}

bool SocketLink::dropClient()
{
    if (m_client >= 0) {
        ::close(m_client);
        m_client = -1;
    }
    // Goes on listening while the listener is open; after close() this returns false.
    return m_listener >= 0;
}

// Each step checks its own state first, so close() can run again, as the destructor does after an
// explicit close.
void SocketLink::close()
{
    dropClient();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    if (!m_path.isEmpty()) {
        ::unlink(QFile::encodeName(m_path).constData());
        m_path.clear();
    }
    m_lock.release();
}

FdLink::~FdLink()
{
    close();
}

// Makes no change to the descriptor until both checks pass; a refused descriptor stays open and
// stays the caller's.
bool FdLink::open(int fd, QString &error)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        error = QStringLiteral("descriptor %1 is not open").arg(fd);
        return false;
    }
    if ((flags & O_ACCMODE) != O_RDWR) {
        error = QStringLiteral("descriptor %1 is not open for reading and writing").arg(fd);
        return false;
    }
    if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = systemErrorText("fcntl");
        return false;
    }
    m_fd = fd;
    // Kept apart from m_fd, so that name() still shows the number after close() has set m_fd to
    // -1.
    m_number = fd;
    return true;
}

bool FdLink::dropClient()
{
    close();
    // An inherited descriptor has no next client, so dropping this one ends the link.
    return false;
}

void FdLink::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
