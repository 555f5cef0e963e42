// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The program's end of a link to the scanner simulator: a device opened as a program opens a serial device (open(2)
// and raw mode), or a connected socket. Tests speak the protocol through it byte by byte.
class SimulatorClient
{
public:
    explicit SimulatorClient(const QString &path);
    // Takes over a connected descriptor.
    explicit SimulatorClient(int fd) : m_fd(fd) {}
    ~SimulatorClient();
    SimulatorClient(const SimulatorClient &) = delete;
    SimulatorClient &operator=(const SimulatorClient &) = delete;

    // A client that is not open when the socket cannot be reached.
    static std::unique_ptr<SimulatorClient> connectTo(const QString &socketPath);

    bool isOpen() const { return m_fd >= 0; }

    bool send(const QByteArray &data);

    // Reads until at least atLeast bytes came (or timeoutMs passed), then on until quietMs pass without a byte,
    // so that anything sent beyond the expected bytes is caught too.
    QByteArray read(qsizetype atLeast, int timeoutMs = 3000, int quietMs = 50);

    // Nothing at all for quietMs.
    QByteArray readSilence(int quietMs = 300) { return read(0, 0, quietMs); }

    // True once the link hangs up; what arrived before goes to received.
    bool waitForHangUp(int timeoutMs, QByteArray &received);

private:
    bool waitFor(short events, int timeoutMs);

    int m_fd = -1;
};
