// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "cycletiming.h"
#include "downloadconfig.h"
#include "outputfilewriter.h"
#include "recordformatter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class RunStop;
class SerialPort;

// What a refusal at start-up words its detail from, told to the view with it.
struct StartFacts
{
    QString configuration; // the settings file's full path, or the built-in values
    QByteArray baudRate;   // BaudRate and ComPort as the settings give them
    QByteArray comPort;
    QString portFailure; // why the port did not open, in the suite's words
};

// What the start-up shows and asks; the main window implements it before it is itself shown. Everything it shows
// comes with the call.
class StartupView
{
public:
    virtual ~StartupView() = default;
    // The splash window, modal, for ms (CycleTiming::SplashMs); returns once it has closed.
    virtual void showSplash(int ms) = 0;
    // "File exists! Overwrite ?" about the output file (its full path); true for Yes.
    virtual bool confirmOverwrite(const QString &outputPath) = 0;
    // The one message of a start that cannot go on (the program ends after it).
    virtual void reportRefused(const StartProblem &problem, const StartFacts &facts) = 0;
    // Ready: both status labels hidden and "Waiting..."; the run's Timer2 then waits CycleTiming::StartDelayMs.
    virtual void showWaiting() = 0;
};

// Dravon's start-up, from loading the settings to "Waiting...": the port, the splash, the existing-file rule and
// the separators, in that order. It decides what the window shows and asks, and whether the program goes on.
class StartupSequence
{
public:
    explicit StartupSequence(QStringList configLocations, CycleTiming timing = {});
    ~StartupSequence();

    // Walks the steps. Nothing when the run goes on to its cycle; otherwise why it ends before the window shows,
    // with the port closed again. A stop raised meanwhile (a signal while the splash or the question is up) ends
    // it before the next step.
    std::optional<StartProblem> run(SerialPort &port, StartupView &view, const RunStop &stop);

    // What the run goes on with; valid once run() returned nothing.
    const DownloadConfig &config() const { return m_config; }
    OutputFileWriter &writer() { return *m_writer; }
    const RecordFormatter &formatter() const { return *m_formatter; }
    // Valid as soon as run() began: the summary needs it on every end.
    const RunContext &context() const { return m_context; }

private:
    std::optional<StartProblem> end(SerialPort &port, StartProblem problem);
    StartFacts facts(const SerialPort &port) const;

    QStringList m_locations;
    CycleTiming m_timing;
    DownloadConfig m_config;
    std::unique_ptr<OutputFileWriter> m_writer;
    std::optional<RecordFormatter> m_formatter;
    RunContext m_context;
};
