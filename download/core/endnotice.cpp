// SPDX-License-Identifier: GPL-3.0-or-later

#include "endnotice.h"

#include "dravonnotices.h"

// Maps the cycle's end to a notification title and body, with the records counted as in the file
// and the output path in full.
EndNotice endNotice(const CycleResult &result, const RunContext &context)
{
    using namespace DravonNotices;
    const QString &file = context.outputPath;
    switch (result.end) {
    case CycleEnd::Done:
        return {DoneTitle, done(result.recordsInFile, result.linesWritten, file, result.memoryCleared)};
    case CycleEnd::NoData:
        return {NoDataTitle, noData(file)};
    case CycleEnd::FileBusy:
        return {FileBusyTitle, fileBusy(file)};
    case CycleEnd::RecordsKept:
        // Only the two ends that leave records on the scanner after a partial download pass
        // Critical urgency.
        return {RecordsKeptTitle, recordsKept(result.keptReasons, result.recordsInFile, result.recordTotal, file),
                EndNotice::Urgency::Critical};
    case CycleEnd::LinkLost:
        return {LinkLostTitle, linkLost(result.linkError, result.recordsInFile, result.recordTotal, file),
                EndNotice::Urgency::Critical};
    case CycleEnd::CannotConnect:
        // The link error becomes a CannotOpen start problem, so it is worded like a start that
        // could not open the port.
        return startEndNotice(StartProblem{StartProblem::Code::CannotOpen, result.linkError});
    case CycleEnd::Stopped:
    case CycleEnd::SystemStopped:
        // A stop by the operator or the system gives an empty notice.
        break;
    }
    return {};
}

EndNotice startEndNotice(const StartProblem &problem)
{
    // Any other start problem gives an empty notice.
    if (exitStatusFor(problem) == ExitStatus::CannotConnect)
        return {DravonNotices::CannotConnectTitle, DravonNotices::cannotConnect(problem)};
    return {};
}
