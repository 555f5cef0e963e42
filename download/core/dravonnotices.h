// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"

#include <QString>
#include <QStringList>

#include <csignal>

// Every text that tells what a run did without a window, in one place: the reasons for keeping the records, the
// summary line for standard error and the run log, and the desktop notification. The core hands codes and facts;
// the words are here. The main window's boxes take the reasons from here too (dravonmessages.h).
namespace DravonNotices {

// ---- Why the records were kept on the scanner

inline QString withDetail(const QString &reason, const QString &detail)
{
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

inline QString keptReason(const KeptReason &reason)
{
    using Code = KeptReason::Code;
    switch (reason.code) {
    case Code::FileNotCreated:
        return withDetail(QStringLiteral("the output file could not be created"), reason.detail);
    case Code::FileNotFinished:
        return withDetail(QStringLiteral("the end of the output file could not be written"), reason.detail);
    case Code::NoDownloadMode:
        return QStringLiteral("no download mode is set (Use Quantity is neither 0 nor 1)");
    case Code::NotSynced:
        return withDetail(QStringLiteral("the output file could not be saved to disk"), reason.detail);
    case Code::BackupNotSaved:
        return withDetail(QStringLiteral("the raw backup could not be saved"), reason.detail);
    case Code::RecordsMissing:
        return QStringLiteral("only %1 of %2 records arrived").arg(reason.count).arg(reason.total);
    case Code::LastRecordCut:
        return QStringLiteral("the last record was cut off");
    case Code::OverlongRecords:
        return QStringLiteral("%1 records longer than %2 KiB were cut off").arg(reason.count).arg(reason.total);
    case Code::RawOverflow:
        return QStringLiteral("the download ran past %1 MiB, more than a scanner holds, and was not read to its end")
            .arg(reason.total);
    case Code::LinesLost:
        return withDetail(QStringLiteral("%1 lines could not be written to the file").arg(reason.count), reason.detail);
    case Code::FileChanged:
        return withDetail(QStringLiteral("another program changed the output file during the download"), reason.detail);
    }
    return {};
}

inline QStringList keptReasons(const QList<KeptReason> &reasons)
{
    QStringList texts;
    for (const KeptReason &reason : reasons)
        texts << keptReason(reason);
    return texts;
}

// ---- What went wrong with the output file or the raw copy: the facts under a reason

// What stands where a regular file is expected.
enum class NotAFile { NamedPipe, Device, Folder, Other };

inline QString notARegularFile(NotAFile what)
{
    switch (what) {
    case NotAFile::NamedPipe:
        return QStringLiteral("it is a named pipe (FIFO), not a regular file");
    case NotAFile::Device:
        return QStringLiteral("it is a device, not a regular file");
    case NotAFile::Folder:
        return QStringLiteral("it is a folder, not a regular file");
    case NotAFile::Other:
        break;
    }
    return QStringLiteral("it is not a regular file");
}

inline QString cannotReadBack(const QString &systemError)
{
    return QStringLiteral("it cannot be read back: ") + systemError;
}

inline QString sizeDiffers(qint64 holds, qint64 left)
{
    return QStringLiteral("it holds %1 bytes where this run left %2").arg(holds).arg(left);
}

inline const QString ContentDiffers = QStringLiteral("what was read back differs from what was written");

inline const QString NoBackupFolder = QStringLiteral("no folder for the copies");

inline QString backupFolderNotMade(const QString &folder)
{
    return QStringLiteral("the folder %1 cannot be made").arg(folder);
}

inline QString noFreeBackupName(const QString &folder)
{
    return QStringLiteral("no free name in %1").arg(folder);
}

inline QString backupFolderNotSynced(const QString &folder, const QString &systemError)
{
    return QStringLiteral("the folder %1 could not be saved to disk: %2").arg(folder, systemError);
}

// ---- How a run ended before the download

inline QString signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
    return QStringLiteral("signal %1").arg(signal);
}

inline QString startProblem(const StartProblem &problem)
{
    using Code = StartProblem::Code;
    switch (problem.code) {
    case Code::BadSettings:
        return QStringLiteral("unusable port settings \"%1\"").arg(problem.fact);
    case Code::BadPortNumber:
        return QStringLiteral("no port number in \"%1\"").arg(problem.fact);
    case Code::CannotOpen:
        return problem.fact;
    case Code::Declined:
        return QStringLiteral("the output file exists and was not to be overwritten");
    case Code::BadSeparator:
        return problem.fact;
    case Code::SystemStopped:
        return QStringLiteral("stopped by the system (%1)").arg(signalName(problem.signal));
    }
    return {};
}

// ---- The summary line, for standard error and the run log

// Settings and passed-over files: a damaged file that said "do not clear" must not go unnoticed behind the fallback.
inline QString summarySettings(const RunContext &context)
{
    QString text = QStringLiteral("settings: ") + context.configuration;
    if (!context.passedOver.isEmpty())
        text += QStringLiteral("; passed over: ") + context.passedOver.join(QStringLiteral(", "));
    return text;
}

// Quantity records join their code's line, so records and lines are counted apart.
inline QString summaryWritten(const CycleResult &result, const QString &outputPath)
{
    return QStringLiteral("%1 of %2 records received, %3 lines written to %4")
        .arg(result.recordsReceived)
        .arg(result.recordTotal)
        .arg(result.linesWritten)
        .arg(outputPath);
}

inline QString summaryMemory(bool cleared)
{
    return cleared ? QStringLiteral("scanner memory cleared") : QStringLiteral("scanner memory kept");
}

inline QString summaryDone(const QString &written, double transferSeconds, const QString &memory,
                           const QString &settings)
{
    return QStringLiteral("Dravon: done: %1 (transfer %2 s); %3; %4")
        .arg(written, QString::number(transferSeconds, 'f', 3), memory, settings);
}

inline QString summaryNoData(const QString &settings)
{
    return QStringLiteral("Dravon: no data on the scanner; nothing written; %1").arg(settings);
}

inline QString summaryFileBusy(const QString &outputPath, const QString &memory, const QString &settings)
{
    return QStringLiteral("Dravon: output file %1 is busy; %2; %3").arg(outputPath, memory, settings);
}

inline QString summaryRecordsKept(const QString &written, const QString &memory, const QList<KeptReason> &reasons,
                                  const QString &settings)
{
    return QStringLiteral("Dravon: incomplete: %1; %2 (%3); %4")
        .arg(written, memory, keptReasons(reasons).join(QStringLiteral("; ")), settings);
}

inline QString summaryLinkLost(const QString &linkError, const QString &written, const QString &memory,
                               const QString &settings)
{
    return QStringLiteral("Dravon: link to the scanner lost (%1): %2; %3; %4")
        .arg(linkError, written, memory, settings);
}

inline QString summaryStopped(const QString &written, const QString &memory, const QString &settings)
{
    return QStringLiteral("Dravon: stopped by the operator: %1; %2; %3").arg(written, memory, settings);
}

inline QString summarySystemStopped(int signal, const QString &written, const QString &memory, const QString &settings)
{
    return QStringLiteral("Dravon: stopped by the system (%1): %2; %3; %4")
        .arg(signalName(signal), written, memory, settings);
}

inline QString summaryNothingDownloaded(const StartProblem &problem, const QString &settings)
{
    return QStringLiteral("Dravon: nothing downloaded: %1; %2").arg(startProblem(problem), settings);
}

// ---- The desktop notification. Dravon closes its window by itself, so a user who started it from the desktop
// learns the outcome here; the details name the output file by its full path, as the summary line does.

inline const QString AppName = QStringLiteral("Dravon");
// The icon and desktop entry the program is installed with.
inline const QString IconName = QStringLiteral("zorvalinex-dravon");
inline const QString DesktopEntry = QStringLiteral("dravon");

inline const QString DoneTitle = QStringLiteral("Download done");
inline const QString NoDataTitle = QStringLiteral("No data on the scanner");
inline const QString RecordsKeptTitle = QStringLiteral("Download incomplete: records kept on the scanner");
inline const QString LinkLostTitle = QStringLiteral("Connection to the scanner lost");
inline const QString FileBusyTitle = QStringLiteral("Output file busy: nothing downloaded");
inline const QString CannotConnectTitle = QStringLiteral("Could not connect to the scanner");

// Quantity records join their code's line, so the lines are named only when their number differs.
inline QString written(int records, int lines, const QString &outputPath)
{
    if (records == lines)
        return QStringLiteral("%1 records written to %2.").arg(records).arg(outputPath);
    return QStringLiteral("%1 records written to %2 as %3 lines.").arg(records).arg(outputPath).arg(lines);
}

inline QString done(int records, int lines, const QString &outputPath, bool memoryCleared)
{
    return written(records, lines, outputPath) + QLatin1Char('\n') +
           (memoryCleared ? QStringLiteral("The scanner's memory was cleared.")
                          : QStringLiteral("The scanner's memory was kept: kovwiz.cfg says not to clear it."));
}

inline QString noData(const QString &outputPath)
{
    return QStringLiteral("The scanner holds no records. Nothing was written to %1.").arg(outputPath);
}

inline QString reached(int recordsInFile, int recordTotal, const QString &outputPath)
{
    return QStringLiteral("%1 of %2 announced records reached %3.").arg(recordsInFile).arg(recordTotal).arg(outputPath);
}

inline QString recordsKept(const QList<KeptReason> &reasons, int recordsInFile, int recordTotal,
                           const QString &outputPath)
{
    return QStringLiteral("The scanner's memory was not cleared: %1.\n%2\nCheck the output file and download again.")
        .arg(keptReasons(reasons).join(QStringLiteral("; ")), reached(recordsInFile, recordTotal, outputPath));
}

inline QString linkLost(const QString &error, int recordsInFile, int recordTotal, const QString &outputPath)
{
    const QString why = error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error);
    return QStringLiteral("The records were kept on the scanner%1. %2\nDownload again once the scanner is back.")
        .arg(why, reached(recordsInFile, recordTotal, outputPath));
}

inline QString fileBusy(const QString &outputPath)
{
    return QStringLiteral("%1 is held by another program; the records were kept on the scanner.\n"
                          "Close that program and start Dravon again.")
        .arg(outputPath);
}

inline QString cannotConnect(const StartProblem &problem)
{
    return QStringLiteral("Nothing was downloaded: %1.").arg(startProblem(problem));
}

} // namespace DravonNotices
