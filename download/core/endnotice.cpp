// SPDX-License-Identifier: GPL-3.0-or-later

#include "endnotice.h"

#include "dravonnotices.h"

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
        return {RecordsKeptTitle, recordsKept(result.keptReasons, result.recordsInFile, result.recordTotal, file),
                EndNotice::Urgency::Critical};
    case CycleEnd::LinkLost:
        return {LinkLostTitle, linkLost(result.linkError, result.recordsInFile, result.recordTotal, file),
                EndNotice::Urgency::Critical};
    case CycleEnd::Stopped:
        break;
    }
    return {};
}

EndNotice startEndNotice(ExitStatus status, const QString &why)
{
    if (status == ExitStatus::CannotConnect)
        return {DravonNotices::CannotConnectTitle, DravonNotices::cannotConnect(why)};
    return {};
}
