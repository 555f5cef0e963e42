// SPDX-License-Identifier: GPL-3.0-or-later

#include "cycleresult.h"

#include "configsource.h"
#include "dravonnotices.h"

#include <QFileInfo>

// Maps each cycle end to the exit code scripts see; NoData folds into Done (0), since a scanner
// with nothing on it is a finished job.
ExitStatus exitStatusFor(CycleEnd end)
{
    switch (end) {
    case CycleEnd::Done:
    case CycleEnd::NoData:
        return ExitStatus::Done;
    case CycleEnd::FileBusy:
        return ExitStatus::FileBusy;
    case CycleEnd::RecordsKept:
        return ExitStatus::RecordsKept;
    case CycleEnd::LinkLost:
        return ExitStatus::LinkLost;
    case CycleEnd::Stopped:
        return ExitStatus::Stopped;
    case CycleEnd::SystemStopped:
        return ExitStatus::SystemStopped;
    case CycleEnd::CannotConnect:
        return ExitStatus::CannotConnect;
    }
    // Reached only by a value outside the listed enumerators, which then reports RecordsKept (3).
    return ExitStatus::RecordsKept;
}

ExitStatus exitStatusFor(const StartProblem &problem)
{
    // Only Declined and SystemStopped have codes of their own; every settings, port-number, open
    // or separator problem falls through to CannotConnect (1).
    switch (problem.code) {
    case StartProblem::Code::Declined:
        return ExitStatus::Declined;
    case StartProblem::Code::SystemStopped:
        return ExitStatus::SystemStopped;
    case StartProblem::Code::BadSettings:
    case StartProblem::Code::BadPortNumber:
    case StartProblem::Code::CannotOpen:
    case StartProblem::Code::BadSeparator:
        break;
    }
    return ExitStatus::CannotConnect;
}

RunContext RunContext::describe(const LoadedConfig &loaded, const QStringList &locations, const QString &outputPath)
{
    const ConfigSource source = ConfigSource::describe(loaded, locations);
    RunContext context;
    context.configuration = source.configuration;
    context.passedOver = source.passedOver;
    // An empty output path stays empty rather than going through QFileInfo; any other path, such
    // as "scans.csv", becomes absolute against the working folder.
    context.outputPath = outputPath.isEmpty() ? QString() : QFileInfo(outputPath).absoluteFilePath();
    return context;
}

QString summaryLine(const CycleResult &result, const RunContext &context)
{
    using namespace DravonNotices;
    // The written, memory and settings parts are built once, before the switch, and each end picks
    // only the parts its wording needs.
    const QString written = summaryWritten(result, context.outputPath);
    const QString memory = summaryMemory(result.memoryCleared);
    const QString settings = summarySettings(context);
    switch (result.end) {
    case CycleEnd::Done:
        return summaryDone(written, result.transferSeconds, memory, settings);
    case CycleEnd::NoData:
        return summaryNoData(settings);
    case CycleEnd::FileBusy:
        return summaryFileBusy(context.outputPath, memory, settings);
    case CycleEnd::RecordsKept:
        return summaryRecordsKept(written, memory, result.keptReasons, settings);
    case CycleEnd::LinkLost:
        return summaryLinkLost(result.linkError, written, memory, settings);
    case CycleEnd::Stopped:
        return summaryStopped(written, memory, settings);
    case CycleEnd::SystemStopped:
        return summarySystemStopped(result.stopSignal, written, memory, settings);
    case CycleEnd::CannotConnect:
        // A Bluetooth scanner that could not be reached is worded as a failed start: its link
        // error is wrapped as a CannotOpen problem.
        return summaryNothingDownloaded(StartProblem{StartProblem::Code::CannotOpen, result.linkError}, settings);
    }
    return {};
}

QString startEndSummary(const StartProblem &problem, const RunContext &context)
{
    // The settings part is worded exactly as in summaryLine, so both kinds of summary name the
    // configuration the same way.
    return DravonNotices::summaryNothingDownloaded(problem, DravonNotices::summarySettings(context));
}
