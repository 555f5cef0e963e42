// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "cycletiming.h"
#include "downloadconfig.h"
#include "endnotice.h"
#include "messagebox.h"
#include "scannersimulator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

class DownloadRun;
class MainWindow;

// One whole run of the download program against the scanner simulator: a working folder holding only
// kovwiz.cfg, the window shown offscreen, message boxes answered instead of a person, lock files in a folder of
// the run's own.
class DravonRun
{
public:
    // timing: the program's own pauses, unless the test passes shorter ones (shortTiming()).
    explicit DravonRun(CycleTiming runTiming = {});
    ~DravonRun();

    // The settings of the run; starts from the sample file the wizard writes.
    DownloadConfig config;
    // Searched before the run's own kovwiz.cfg, e.g. a damaged file that must be passed over.
    QStringList locationsBefore;
    QList<MessageBox::Answer> answers;
    // The run's pauses; a test about one pause sets that one back to the program's own, CycleTiming{}'s.
    CycleTiming timing;
    // Called every 20 ms while the program runs, and right after each change of the step, the status labels or the
    // caption (before the run moves on, however short its pause), e.g. to watch the window or press Esc.
    std::function<void(MainWindow &)> watch;
    // Called once the simulator runs, before the program starts, e.g. to let another program take the port.
    std::function<void()> beforeStartUp;
    // Called when the splash window shows.
    std::function<void(QWidget &splash)> onSplash;
    // The program's run while run() runs, e.g. for watch to send it the system's stop; null otherwise.
    DownloadRun *current = nullptr;

    // Starts the simulator with these options and runs the program until it ends (or timeoutMs passes).
    // False when the simulator did not start or the program did not end in time.
    bool run(const QStringList &simulatorOptions, int timeoutMs = 30000);

    ExitStatus exitStatus = ExitStatus::Done;
    bool windowShown = false;
    QStringList splashLines; // the splash window's texts, when it was seen
    QList<MessageBox::Shown> messages;
    QStringList frames;
    QStringList seenCaptions;
    QStringList seenFunctions;
    bool sawOffLine = false;
    QString summary;  // the line for standard error
    EndNotice notice; // the desktop notification

    // The step text the window shows now (each step is a label of its own; the others are hidden).
    static QString functionText(const MainWindow &window);

    QString workDir() const { return m_work.path(); }
    QString outputPath() const;
    QString backupDir() const { return m_backup.path(); }
    QString lockDir() const { return m_locks.path(); }
    QByteArray outputBytes() const;
    bool outputExists() const;
    bool sent(const char *hex) const { return frames.contains(QLatin1String(hex)); }
    QString messageText(int index = 0) const { return index < messages.size() ? messages[index].text : QString(); }
    QString messageDetail(int index = 0) const
    {
        return index < messages.size() ? messages[index].informative : QString();
    }
    ScannerSimulator &simulator() { return m_sim; }

private:
    QTemporaryDir m_work;
    QTemporaryDir m_backup;
    QTemporaryDir m_locks;
    ScannerSimulator m_sim;
    QString m_previousDir;
};
