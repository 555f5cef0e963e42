// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs scanner-sim for a test: a simulated scanner on a pseudo-terminal at <portsDir>/COM<n>, on a Unix socket or
// on one end of a socketpair, with its frame log in its own temporary folder.
class ScannerSimulator
{
public:
    ScannerSimulator();
    ~ScannerSimulator();
    ScannerSimulator(const ScannerSimulator &) = delete;
    ScannerSimulator &operator=(const ScannerSimulator &) = delete;

    // Starts scanner-sim with extraArgs and waits up to 5 s for its link; false (with a warning) on failure.
    bool start(const QStringList &extraArgs, int port = 1);
    // Starts scanner-sim listening on a Unix socket, one client at a time; returns the socket's path, or an empty
    // string (with a warning) on failure. A client that closes its connection is a scanner gone out of reach.
    QString startOnSocket(const QStringList &extraArgs);
    // Starts scanner-sim on fd, a connected descriptor such as one end of a socketpair, which it takes over (it is
    // closed here). The simulator ends when the other end is closed.
    bool startOnFd(int fd, const QStringList &extraArgs);
    // The folder to put into SPP_PORTS_DIR.
    QString portsDir() const;
    QString devicePath() const;
    // The socket of startOnSocket.
    QString socketPath() const;
    // The log's lines: received frames as hex ("BA 05 39") and notes ("unknown: 41 42", "packet bad: ...").
    QStringList loggedFrames() const;
    bool waitForFrame(const QString &hex, int timeoutMs);
    // How often the frame was received so far.
    qsizetype frameCount(const QString &hex) const { return loggedFrames().count(hex); }
    // With --live-on-signal: the live lines start now (SIGUSR1). False when the simulator is not running.
    bool startLiveLines();
    // SIGTERM, then a kill if it does not end in time. Frames sent before the stop are in the log once it returns.
    void stop();
    bool isRunning() const;
    // For runs that end by themselves (power off, a cut link): true once the process has ended normally.
    bool waitForFinished(int timeoutMs);
    int exitCode() const;

private:
    // Starts the program and waits for its "ready <link>" line.
    bool launch(const QStringList &linkArgs, const QStringList &extraArgs, const QString &link);

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 1;
};
