// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "cycletiming.h"
#include "downloadcycle.h"
#include "endnotice.h"
#include "recorddownload.h"
#include "runstop.h"
#include "startupsequence.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTimer;
class SerialPort;

// What a whole run shows: its start-up, its cycle, and the end. The main window implements it and words it.
class RunView : public StartupView, public DownloadView
{
public:
    // The system stopped the run: close the window or box this view opened that is up, if any (the splash, the
    // overwrite question, an end box), so that the step waiting on it goes on and sees the stop.
    virtual void closeDialogs() = 0;
    // The box of a cycle that ended with the records kept on the scanner, with a lost link (both about the output
    // file, its full path), or with a Bluetooth link that cannot be made (why, in the suite's words); it returns once
    // the operator closed it.
    virtual void reportRecordsKept(const CycleResult &result, const QString &outputPath) = 0;
    virtual void reportLinkLost(const CycleResult &result, const QString &outputPath) = 0;
    virtual void reportCannotConnect(const QString &portFailure) = 0;
    // The run is over and its port closed: the window goes away.
    virtual void finish() = 0;
};

// One run of the download program, from its settings to its exit status: the port, the start-up sequence, the
// one-shot Timer2 that starts the download cycle, the stops by the operator (Esc, the window closed) and by the
// system (SIGTERM, SIGHUP), and what the end says (summary line, desktop notice, which box).
//
// The cycle waits in nested event loops, so a stop arrives while runCycle() is still on the stack, and the end box
// is itself a nested loop. Three flags keep that re-entry safe:
// - m_cycleRunning: the cycle is on the stack. A stop only raises the flag and closes the port; the cycle sees it at
//   its next wait, unwinds without clearing, and its end is the run's end. Ending here would end the run twice.
// - m_cycleOver: the cycle returned and its end box may be up. A stop closes the box; the cycle's end stands.
// - m_ended: the exit status is set and finished() was emitted (or startUp() failed). Later stops and a late
//   Timer2 change nothing, so finished() comes once.
class DownloadRun : public QObject
{
    Q_OBJECT
public:
    DownloadRun(QStringList configLocations, QString backupFolder, RunView &view, CycleTiming timing = {},
                DownloadLimits limits = {});
    ~DownloadRun() override;

    // Config, port, splash, existing-file policy, separators, "Waiting...", Timer2. False when the program must end
    // before its window is shown; exitStatus() then says why, and finished() is not emitted.
    bool startUp();
    // Esc, or the window closed by a window manager.
    void stopByOperator();
    // The system ends the run (SIGTERM or SIGHUP): as Esc, whatever is showing, with its own exit status.
    void stopBySystem(int signal);

    bool isOver() const { return m_ended; }
    bool isPortOpen() const;
    ExitStatus exitStatus() const { return m_exitStatus; }
    const CycleResult &result() const { return m_result; }
    // One line for standard error saying what the run did.
    QString endSummary() const;
    // The desktop notification saying the same, for a user who started the program from the desktop.
    EndNotice endNotice() const;

Q_SIGNALS:
    // The run is over: the view finished and the port closed. exitCode is an ExitStatus.
    void finished(int exitCode);

private:
    void runCycle();
    void reportEnd();
    void stopRun();
    void endRun(ExitStatus status);

    QString m_backupFolder;
    RunView &m_view;
    CycleTiming m_timing;
    DownloadLimits m_limits;
    StartupSequence m_startup;
    std::unique_ptr<SerialPort> m_port;
    RunStop m_stop;
    CycleResult m_result;
    std::optional<StartProblem> m_startProblem;
    QTimer *m_cycleTimer = nullptr;
    bool m_startedUp = false;
    bool m_cycleRunning = false;
    bool m_cycleOver = false;
    bool m_ended = false;
    ExitStatus m_exitStatus = ExitStatus::Done;
};
