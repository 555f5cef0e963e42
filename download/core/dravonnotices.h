// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Every text of the desktop notification that tells what a run did, in one place. Dravon closes its window by
// itself, so a user who started it from the desktop learns the outcome here; the details name the output file by
// its full path, as the summary line does.
namespace DravonNotices {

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

inline QString recordsKept(const QStringList &reasons, int recordsInFile, int recordTotal, const QString &outputPath)
{
    return QStringLiteral("The scanner's memory was not cleared: %1.\n%2\nCheck the output file and download again.")
        .arg(reasons.join(QStringLiteral("; ")), reached(recordsInFile, recordTotal, outputPath));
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

inline QString cannotConnect(const QString &why)
{
    return QStringLiteral("Nothing was downloaded: %1.").arg(why);
}

} // namespace DravonNotices
