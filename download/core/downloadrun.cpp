// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadrun.h"

#include "portmessages.h"
#include "rawbackup.h"
#include "serialport.h"

#include <QTimer>

DownloadRun::DownloadRun(QStringList configLocations, QString backupFolder, RunView &view, CycleTiming timing,
                         DownloadLimits limits)
    : m_backupFolder(std::move(backupFolder)), m_view(view), m_timing(timing), m_limits(limits),
      m_startup(std::move(configLocations), timing), m_port(std::make_unique<SerialPort>())
{
    m_cycleTimer = new QTimer(this);
    m_cycleTimer->setObjectName(QStringLiteral("Timer2"));
    m_cycleTimer->setSingleShot(true);
    connect(m_cycleTimer, &QTimer::timeout, this, &DownloadRun::runCycle);
}

DownloadRun::~DownloadRun() = default;

bool DownloadRun::startUp()
{
    m_startProblem = m_startup.run(*m_port, m_view, m_stop);
    if (m_startProblem) {
        m_ended = true;
        m_exitStatus = exitStatusFor(*m_startProblem);
        return false;
    }
    m_startedUp = true;
    // "Waiting..." is up: the first query goes out once it has been read.
    m_cycleTimer->start(m_timing.StartDelayMs);
    return true;
}

bool DownloadRun::isPortOpen() const
{
    return m_port->isOpen();
}

QString DownloadRun::endSummary() const
{
    if (m_startProblem)
        return startEndSummary(*m_startProblem, m_startup.context());
    return summaryLine(m_result, m_startup.context());
}

EndNotice DownloadRun::endNotice() const
{
    if (m_startProblem)
        return startEndNotice(*m_startProblem);
    return ::endNotice(m_result, m_startup.context());
}

void DownloadRun::runCycle()
{
    m_cycleTimer->stop();
    if (m_ended)
        return;
    RawBackup backup(m_backupFolder);
    DownloadCycle cycle(m_startup.config(), m_startup.formatter(), m_startup.writer(), backup, *m_port, m_view, m_stop,
                        m_limits, m_timing);
    m_cycleRunning = true;
    m_result = cycle.run();
    m_cycleRunning = false;
    m_cycleOver = true;
    reportEnd();
    endRun(exitStatusFor(m_result.end));
}

void DownloadRun::reportEnd()
{
    switch (m_result.end) {
    case CycleEnd::RecordsKept:
        m_view.reportRecordsKept(m_result, m_startup.context().outputPath);
        break;
    case CycleEnd::LinkLost:
        m_view.reportLinkLost(m_result, m_startup.context().outputPath);
        break;
    case CycleEnd::CannotConnect:
        // The same box as a start that could not open the port.
        m_view.reportCannotConnect(PortMessages::openFailure(*m_port));
        break;
    default:
        break;
    }
}

void DownloadRun::stopByOperator()
{
    if (m_ended)
        return;
    m_stop.byOperator();
    stopRun();
}

void DownloadRun::stopBySystem(int signal)
{
    if (m_ended)
        return;
    m_stop.bySystem(signal);
    // During the start-up the splash window or the overwrite question may be up: closing it hands the stop to the
    // start-up sequence, which ends the program before its next step.
    m_view.closeDialogs();
    if (m_startedUp)
        stopRun();
}

void DownloadRun::stopRun()
{
    // Close the port at once; a running cycle sees the flag at its next wait and unwinds without clearing. A cycle
    // that is over has its own end already, with its box just closed: that end stands.
    m_port->closePort();
    if (!m_cycleRunning && !m_cycleOver) {
        m_cycleTimer->stop();
        if (m_stop.bySystemRaised()) {
            m_result.end = CycleEnd::SystemStopped;
            m_result.stopSignal = m_stop.signal();
        } else {
            m_result.end = CycleEnd::Stopped;
        }
        endRun(exitStatusFor(m_result.end));
    }
}

void DownloadRun::endRun(ExitStatus status)
{
    if (m_ended)
        return;
    m_ended = true;
    m_exitStatus = status;
    m_port->closePort();
    m_view.finish();
    Q_EMIT finished(static_cast<int>(status));
}
