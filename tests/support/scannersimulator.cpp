// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannersimulator.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QtDebug>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bounds both the process start and the wait for its "ready" line.
constexpr int ReadyTimeoutMs = 5000;
// Applies to each wait, so a stop that needs kill() can take up to twice this.
constexpr int StopTimeoutMs = 3000;

} // namespace

ScannerSimulator::ScannerSimulator()
{
    // Our stdout carries the "ready" line; its diagnostics should show up in the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ScannerSimulator::~ScannerSimulator()
{
    stop();
}

bool ScannerSimulator::start(const QStringList &extraArgs, int port)
{
    // Set before launch() because devicePath() uses it for the expected ready line. For example,
    // port 3 expects "ready <dir>/COM3".
    m_port = port;
    return launch({QStringLiteral("--dir"), portsDir(), QStringLiteral("--port"), QString::number(port)}, extraArgs,
                  devicePath());
}

QString ScannerSimulator::startOnSocket(const QStringList &extraArgs)
{
    // A failure returns an empty string, not the path.
    if (!launch({QStringLiteral("--socket"), socketPath()}, extraArgs, socketPath()))
        return {};
    return socketPath();
}

bool ScannerSimulator::startOnFd(int fd, const QStringList &extraArgs)
{
    // Only the simulator's end may cross into the child: with our copy of it open, closing the test's end would
    // not end the link, nor would the simulator's end reach the test as an end.
    m_process.setChildProcessModifier([fd] { ::fcntl(fd, F_SETFD, 0); });
    // Clearing FD_CLOEXEC in the child keeps fd open across exec, for example a takeScannerEnd()
    // descriptor that was opened close-on-exec.
    const bool started =
        launch({QStringLiteral("--fd"), QString::number(fd)}, extraArgs, QStringLiteral("fd %1").arg(fd));
    // Reset so later launches do not touch a descriptor number that is closed below.
    m_process.setChildProcessModifier({});
    ::close(fd);
    // fd is closed here whether or not the launch succeeded, so the caller must not use it
    // afterwards.
    return started;
}

bool ScannerSimulator::launch(const QStringList &linkArgs, const QStringList &extraArgs, const QString &link)
{
    // Any earlier run is stopped first, so one object drives at most one simulator.
    stop();
    if (!m_dir.isValid()) {
        qWarning("ScannerSimulator: no temporary folder: %s", qPrintable(m_dir.errorString()));
        return false;
    }
    const QString log = m_dir.filePath(QStringLiteral("frames.log"));
    QFile::remove(log); // the log belongs to one run
    // Order: link arguments, then --log, then the caller's extras.
    const QStringList arguments = linkArgs + QStringList{QStringLiteral("--log"), log} + extraArgs;
    m_process.start(QStringLiteral(SCANNER_SIM_PATH), arguments);
    if (!m_process.waitForStarted(ReadyTimeoutMs)) {
        qWarning("ScannerSimulator: cannot start %s: %s", SCANNER_SIM_PATH, qPrintable(m_process.errorString()));
        return false;
    }

    // One deadline shared by all the waits, so the ready line gets 5 s in total. Once it expires,
    // waitForReadyRead(0) returns at once.
    const QDeadlineTimer deadline(ReadyTimeoutMs);
    while (!m_process.canReadLine()) {
        // canReadLine() is checked again because a partial line may have been completed by the
        // data that did arrive.
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())) && !m_process.canReadLine()) {
            qWarning("ScannerSimulator: no \"ready\" line from %s %s", SCANNER_SIM_PATH,
                     qPrintable(arguments.join(QLatin1Char(' '))));
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    // For a socket this is "ready <dir>/scanner.sock". For fd 7 it is "ready fd 7".
    const QByteArray expected = QByteArrayLiteral("ready ") + QFile::encodeName(link);
    if (line != expected) {
        qWarning("ScannerSimulator: expected \"%s\", got \"%s\"", expected.constData(), line.constData());
        stop();
        return false;
    }
    return true;
}

QString ScannerSimulator::portsDir() const
{
    return m_dir.path();
}

QString ScannerSimulator::devicePath() const
{
    return m_dir.filePath(QStringLiteral("COM%1").arg(m_port));
}

QString ScannerSimulator::socketPath() const
{
    return m_dir.filePath(QStringLiteral("scanner.sock"));
}

QStringList ScannerSimulator::loggedFrames() const
{
    QFile file(m_dir.filePath(QStringLiteral("frames.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 decodes any byte. The empty element after the final newline is dropped below.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool ScannerSimulator::waitForFrame(const QString &hex, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Re-reads the whole log every 10 ms while qWait keeps events flowing. hex must equal an
    // entire line.
    while (!loggedFrames().contains(hex)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool ScannerSimulator::startLiveLines()
{
    const qint64 pid = m_process.processId();
    // False when there is no process id or the signal cannot be sent.
    return pid > 0 && ::kill(pid_t(pid), SIGUSR1) == 0;
}

void ScannerSimulator::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Escalates to SIGKILL when SIGTERM is not obeyed within 3 s.
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(StopTimeoutMs);
    }
}

bool ScannerSimulator::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool ScannerSimulator::waitForFinished(int timeoutMs)
{
    // Also answers for an already finished process. A crash gives false, and exitCode() then means
    // nothing.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit;
}

int ScannerSimulator::exitCode() const
{
    return m_process.exitCode();
}
