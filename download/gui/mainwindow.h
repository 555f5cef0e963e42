// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycletiming.h"
#include "downloadrun.h"

#include <QHash>
#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;

// The download program's window `scarico`: it shows and asks what its DownloadRun tells it, and hands the run the
// operator's Esc and the system's signals. The run decides everything else, down to the exit status.
class MainWindow : public QWidget, private RunView
{
    Q_OBJECT
public:
    MainWindow(QStringList configLocations, QString backupFolder, CycleTiming timing = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The run's start-up, then the window placed. False when the program must end before its window is shown;
    // exitCode() then says why.
    bool startUp();
    // The system ends the run (SIGTERM or SIGHUP): as Esc, whatever is showing, with its own exit status.
    void stopBySystem(int signal) { m_run.stopBySystem(signal); }
    // An ExitStatus.
    int exitCode() const { return static_cast<int>(m_run.exitStatus()); }
    const CycleResult &result() const { return m_run.result(); }
    QString endSummary() const { return m_run.endSummary(); }
    EndNotice endNotice() const { return m_run.endNotice(); }

Q_SIGNALS:
    // The program is over; the window is hidden and the port closed. exitCode is an ExitStatus.
    void finished(int exitCode);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();

    // StartupView
    void showSplash(int ms) override;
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

    // RunView
    void closeDialogs() override;
    void reportRecordsKept(const CycleResult &result) override;
    void reportLinkLost(const CycleResult &result) override;
    void reportCannotConnect() override;
    void finish() override;

    DownloadRun m_run;

    QLabel *m_offLine = nullptr;
    QLabel *m_onLine = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_record = nullptr;
    QGroupBox *m_functionFrame = nullptr;
    QHash<QString, QLabel *> m_functionLabels;
    QProgressBar *m_bar = nullptr;
};
