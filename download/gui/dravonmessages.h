// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadview.h"
#include "dravonnotices.h"
#include "portmessages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every text the download program shows in its windows and message boxes, in one place. The fixed main texts of the
// boxes are followed, as their informative text, by the detail of this run: nobody reads standard error when Dravon
// starts from the desktop. Texts that need no window (the reasons, the summary line) are in dravonnotices.h.
namespace DravonMessages {

// What --help says the program does.
inline const QString Help = QStringLiteral("Downloads the scans stored on a Bluetooth SPP barcode scanner into the "
                                           "output file that kovwiz.cfg describes, and ends by itself.");

// The main window `scarico` and its frames and labels.
inline const QString MainCaption = QStringLiteral("ZORVALINEX  SPP  VANTOREL 5.0");
inline const QString StatusFrame = QStringLiteral("Status");
inline const QString OffLine = QStringLiteral("Off Line");
inline const QString OnLine = QStringLiteral("On Line");
inline const QString RecordsFrame = QStringLiteral("Records");
inline const QString VersionFrame = QStringLiteral("Version name");
inline const QString RecordFrame = QStringLiteral("Record");
inline const QString FunctionFrame = QStringLiteral("Function");

// The splash window's three lines.
inline const QString SplashName = QStringLiteral("ZORVALINEX");
inline const QString SplashProduct = QStringLiteral("SPP Scanner download wizard");
inline const QString SplashAddress = QStringLiteral("www.zorvalinex.example");

// The steps under "Function".
QString stepText(DownloadView::Step step);

// The version line: the maker's name, one blank, the scanner's answer as it came.
inline const QString VersionPrefix = QStringLiteral("ZORVALINEX ");

// The window caption while the scanner is away (no blank before the number), and once records were counted.
inline QString portCaption(int portNumber)
{
    return QStringLiteral("Vantorel Com-Port") + QString::number(portNumber);
}

inline QString outputFileCaption(const QString &outputFile)
{
    return QStringLiteral("Downloading on File: ") + outputFile;
}

inline const QString Title = QStringLiteral("Vantorel");
inline const QString BusyTitle = QStringLiteral("VANTOREL");
inline const QString UnableToConnect = QStringLiteral("Unable to connect! Try again or verify Port number");
inline const QString Overwrite = QStringLiteral("File exists! Overwrite ?");
inline const QString Busy = QStringLiteral("File is busy !! please close the other application and retry.");
// Under "Unable to connect!": the set-up check tells what on the machine is wrong, and how to mend it.
inline const QString RunCheck = PortMessages::RunCheck;

inline QString badSettings(const QByteArray &baudRate)
{
    return QStringLiteral("Unable to connect! The BAUD rate \"%1\" in kovwiz.cfg cannot be used.")
        .arg(QString::fromLatin1(baudRate));
}

inline QString badPort(const QByteArray &comPort)
{
    return QStringLiteral("Unable to connect! The Com Port \"%1\" in kovwiz.cfg names no port number.")
        .arg(QString::fromLatin1(comPort));
}

inline QString recordsKept(const QList<KeptReason> &reasons)
{
    return QStringLiteral("The records were kept on the scanner, its memory was not cleared: %1.\n"
                          "Check the output file and download again.")
        .arg(DravonNotices::keptReasons(reasons).join(QStringLiteral("; ")));
}

inline QString linkLost(const QString &detail)
{
    return QStringLiteral("The connection to the scanner was lost (%1).\n"
                          "The records were kept on the scanner; the lines already written stay in the file.")
        .arg(detail);
}

// Where the settings came from: the file's full path, or the built-in fallback values.
inline QString settingsDetail(const QString &configuration)
{
    return QStringLiteral("Settings: %1").arg(configuration);
}

// Why the port did not open, and the set-up check that tells how to mend it.
QString portDetail(const QString &portFailure);

inline QString separatorDetail(const StartProblem &problem, const QString &configuration)
{
    return QStringLiteral("%1.\n%2\n%3")
        .arg(DravonNotices::startProblem(problem), settingsDetail(configuration), RunCheck);
}

// The file, how much of the download reached it, and the system's own words for what went wrong.
inline QString outcomeDetail(const QString &outputPath, int recordsInFile, int recordTotal, const QString &systemError)
{
    QString text = QStringLiteral("Output file: %1\n%2 of %3 announced records reached the file.")
                       .arg(outputPath)
                       .arg(recordsInFile)
                       .arg(recordTotal);
    if (!systemError.isEmpty())
        text += QStringLiteral("\nSystem error: %1").arg(systemError);
    return text;
}

inline QString fileDetail(const QString &outputPath)
{
    return QStringLiteral("Output file: %1").arg(outputPath);
}

// A refusal by the system (no right to write there) reads as a busy file too: its own words tell it from a lock.
inline QString busyDetail(const QString &outputPath, const QString &systemError)
{
    if (systemError.isEmpty())
        return fileDetail(outputPath);
    return QStringLiteral("%1\nSystem error: %2").arg(fileDetail(outputPath), systemError);
}

} // namespace DravonMessages
