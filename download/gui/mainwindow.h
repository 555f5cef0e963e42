// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadrun.h"

#include <QHash>
#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;

// The download program's window `scarico`: the view of a DownloadRun (see connectToRun). It shows and asks what the
// run tells it, with everything it shows given in the call, and asks the run to stop on the operator's Esc or when a
// window manager closes it. The run decides everything else, down to the exit status.
class MainWindow : public QWidget, public RunView
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window's requests (stopRequested) go to the run, which was made with this window as its view. The caller
    // keeps both, the window the longer.
    void connectToRun(DownloadRun &run);

Q_SIGNALS:
    // Esc, or the window closed by a window manager, while the run is not over.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();

    // StartupView
    void showSplash(int ms) override;
    bool confirmOverwrite(const QString &outputPath) override;
    void reportRefused(const StartProblem &problem, const StartFacts &facts) override;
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
    void showProgress(int value, int maximum) override;
    void reportBusyFile(const QString &outputPath, const QString &systemError) override;

    // RunView
    void closeDialogs() override;
    void reportRecordsKept(const CycleResult &result, const QString &outputPath) override;
    void reportLinkLost(const CycleResult &result, const QString &outputPath) override;
    void reportCannotConnect(const QString &portFailure) override;
    void finish() override;

    bool m_runOver = false; // finish() came: a close is no longer a stop

    QLabel *m_offLine = nullptr;
    QLabel *m_onLine = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_record = nullptr;
    QGroupBox *m_functionFrame = nullptr;
    QHash<QString, QLabel *> m_functionLabels;
    QProgressBar *m_bar = nullptr;
};
