// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "downloadcycle.h"
#include "endnotice.h"
#include "runstop.h"
#include "startupsequence.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;
class SerialPort;

// The download program's window `scarico`: it shows and asks what the start-up sequence decides, then runs the
// download cycle from its one-shot Timer2, and ends the program with an exit status that tells scripts what happened.
class MainWindow : public QWidget, private DownloadView, private StartupView
{
    Q_OBJECT
public:
    MainWindow(QStringList configLocations, QString backupFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Config, port, splash, existing-file policy, separators, "Waiting...", Timer2. False when the program must
    // end before its window is shown; exitCode() then says why.
    bool startUp();
    // The system ends the run (SIGTERM or SIGHUP): as Esc, whatever is showing, with its own exit status.
    void stopBySystem(int signal);
    // An ExitStatus.
    int exitCode() const { return static_cast<int>(m_exitStatus); }
    const CycleResult &result() const { return m_result; }
    // One line for standard error saying what the run did.
    QString endSummary() const;
    // The desktop notification saying the same, for a user who started the program from the desktop.
    EndNotice endNotice() const;

Q_SIGNALS:
    // The program is over; the window is hidden and the port closed. exitCode is an ExitStatus.
    void finished(int exitCode);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void runCycle();
    void stopByOperator();
    void stopRun();
    void endProgram(ExitStatus status);
    void reportEnd();

    // StartupView
    void showSplash() override;
    bool confirmOverwrite() override;
    void reportRefused(const StartProblem &problem) override;
    void showWaiting() override;

    // DownloadView
    void showLinkState(LinkState state) override;
    void showStep(Step step) override;
    void showVersion(const QByteArray &answer) override;
    void clearVersion() override;
    void setTotal(const QByteArray &text) override;
    void setRecord(const QByteArray &text) override;
    void showPortCaption(int portNumber) override;
    void showOutputFileCaption(const QString &outputFile) override;
    void setBarMaximum(int maximum) override;
    void setBarValue(int value) override;
    int barValue() const override;
    void reportBusyFile() override;

    QString m_backupFolder;
    StartupSequence m_startup;
    std::unique_ptr<SerialPort> m_port;
    RunStop m_stop;
    CycleResult m_result;
    std::optional<StartProblem> m_startProblem;
    bool m_startedUp = false;
    bool m_cycleRunning = false;
    bool m_cycleOver = false;
    bool m_ended = false;
    ExitStatus m_exitStatus = ExitStatus::Done;

    QLabel *m_offLine = nullptr;
    QLabel *m_onLine = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_record = nullptr;
    QGroupBox *m_functionFrame = nullptr;
    QHash<QString, QLabel *> m_functionLabels;
    QProgressBar *m_bar = nullptr;
    QTimer *m_cycleTimer = nullptr;
};
