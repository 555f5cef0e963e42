// SPDX-License-Identifier: GPL-3.0-or-later

#include "simulatorclient.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

SimulatorClient::SimulatorClient(const QString &path)
{
    // O_NONBLOCK makes reads and writes return at once, leaving all waiting to poll, and O_NOCTTY
    // keeps the device from becoming the test's controlling terminal; if open fails, m_fd stays
    // negative and isOpen is false.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    struct termios mode;
    // tcgetattr fails on anything that is not a terminal, and such a descriptor is used as it is;
    // on a terminal, cfmakeraw turns off echo, line buffering and character translation so bytes
    // pass unchanged.
    if (m_fd >= 0 && ::tcgetattr(m_fd, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(m_fd, TCSANOW, &mode);
    }
}

SimulatorClient::~SimulatorClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<SimulatorClient> SimulatorClient::connectTo(const QString &socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // sun_path needs room for a terminating zero, so a path exactly its size is refused too;
    // address was zero-filled, so the copied path is terminated. Either failure gives a client
    // that isOpen reports as closed.
    if (fd < 0 || path.size() >= qsizetype(sizeof address.sun_path))
        return std::make_unique<SimulatorClient>(-1);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // On this non-blocking socket, any nonzero result, a connection still in progress included,
    // counts as unreachable.
    if (::connect(fd, reinterpret_cast<const struct sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::make_unique<SimulatorClient>(-1);
    }
    return std::make_unique<SimulatorClient>(fd);
}

bool SimulatorClient::send(const QByteArray &data)
{
    qsizetype sent = 0;
    // Partial writes advance sent; a write that gives EAGAIN, EINTR or zero leads to a wait of up
    // to 2 s for room, and a wait without room, like any other write error, makes send false.
    while (sent < data.size()) {
        const ssize_t n = ::write(m_fd, data.constData() + sent, size_t(data.size() - sent));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            sent += n;
        else if (!waitFor(POLLOUT, 2000))
            return false;
    }
    return true;
}

QByteArray SimulatorClient::read(qsizetype atLeast, int timeoutMs, int quietMs)
{
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Before atLeast bytes arrive, the wait is what is left of timeoutMs, never below zero;
        // after that, each wait is quietMs. E.g. atLeast 4 with 3000 ms: 4 bytes at 100 ms, then
        // 50 ms without a byte ends the read. With atLeast 0, as in readSilence, only the quiet
        // wait applies.
        const int wait = received.size() < atLeast ? int(qMax<qint64>(0, timeoutMs - clock.elapsed())) : quietMs;
        if (!waitFor(POLLIN, wait))
            return received;
        char buffer[65536];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // End of file or a read error ends the read with whatever came so far.
        if (n <= 0)
            return received;
        received.append(buffer, n);
    }
}

bool SimulatorClient::waitForHangUp(int timeoutMs, QByteArray &received)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        struct pollfd link = {m_fd, POLLIN, 0};
        // A poll that times out or is interrupted loops back, and the loop condition ends the wait
        // once timeoutMs has passed.
        if (::poll(&link, 1, int(timeoutMs - clock.elapsed())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // A read of zero is a closed socket, and EIO is what a pseudo-terminal gives once its
        // other side is gone; an EAGAIN without POLLHUP keeps waiting.
        if (n > 0)
            received.append(buffer, n);
        else if (n == 0 || errno == EIO)
            return true;
        else if (link.revents & POLLHUP)
            return true;
    }
    return false;
}

bool SimulatorClient::waitFor(short events, int timeoutMs)
{
    struct pollfd link = {m_fd, events, 0};
    // True only when poll reports one of the requested events, so a revents holding only POLLHUP
    // or POLLERR gives false and ends the caller's wait or send.
    return ::poll(&link, 1, timeoutMs) > 0 && (link.revents & events);
}
