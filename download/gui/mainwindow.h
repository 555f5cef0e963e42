// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "downloadconfig.h"
#include "downloadcycle.h"
#include "endnotice.h"
#include "recordformatter.h"
#include "waits.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class OutputFileWriter;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;
class SerialPort;

// The download program's window `scarico`: it runs the start-up sequence, then the download cycle from its
// one-shot Timer2, and ends the program with an exit status that tells scripts what happened.
class MainWindow : public QWidget, private DownloadView
{
    Q_OBJECT
public:
    MainWindow(QStringList configLocations, QString backupFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Config, port, splash, existing-file policy, separators, "Waiting...", Timer2. False when the program must
    // end before its window is shown; exitCode() then says why.
    bool startUp();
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
    void endProgram(ExitStatus status);
    void reportEnd();
    bool endBeforeWindow(ExitStatus status, const QString &why);

    // DownloadView
    void showLinkState(LinkState state) override;
    void setFunction(const QString &text) override;
    void setVersion(const QByteArray &text) override;
    void setTotal(const QByteArray &text) override;
    void setRecord(const QByteArray &text) override;
    void setCaption(const QString &caption) override;
    void setBarMaximum(int maximum) override;
    void setBarValue(int value) override;
    int barValue() const override;
    void reportBusyFile() override;

    QStringList m_configLocations;
    QString m_backupFolder;
    DownloadConfig m_config;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<OutputFileWriter> m_writer;
    std::optional<RecordFormatter> m_formatter;
    StopFlag m_stop;
    CycleResult m_result;
    RunContext m_context;
    QString m_startProblem;
    bool m_cycleRunning = false;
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
