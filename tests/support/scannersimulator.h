// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs scanner-sim for a test: a simulated scanner on a pseudo-terminal at <portsDir>/COM<n>,
// with its frame log in the same temporary folder.
class ScannerSimulator
{
public:
    ScannerSimulator();
    ~ScannerSimulator();
    ScannerSimulator(const ScannerSimulator &) = delete;
    ScannerSimulator &operator=(const ScannerSimulator &) = delete;

    // Starts scanner-sim with extraArgs and waits up to 5 s for its link; false (with a warning) on failure.
    bool start(const QStringList &extraArgs, int port = 1);
    // The folder to put into SPP_PORTS_DIR.
    QString portsDir() const;
    QString devicePath() const;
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
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 1;
};
