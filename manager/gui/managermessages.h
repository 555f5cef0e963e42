// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "datafile.h"
#include "fileio.h"
#include "managerview.h"
#include "portmessages.h"

#include <QByteArray>
#include <QString>

// Every caption and text the manager shows in a message box or window title, in one place.
namespace ManagerMessages {

inline const QString Title = QStringLiteral("TK4-MX");
// What --help says the program does.
inline const QString Description =
    QStringLiteral("Drives a Bluetooth SPP barcode scanner by hand: single commands and live scans; its memory is "
                   "downloaded into a list, which can be appended to DATA.TXT.");
// The Yes/No questions carry no title at all.
inline const QString QuestionTitle;

inline const QString MainCaption = QStringLiteral("ZORVALINEX  Bluetooth SPP manager");
inline const QString LiveCaption = QStringLiteral("RX Data");
inline const QString MemoryCaption = QStringLiteral("Download Memory data");

inline const QString ConnectComPort = QStringLiteral("Connect Com port");
inline const QString ComPortError = QStringLiteral("Com Port Error");
inline const QString Timeout = QStringLiteral("Timeout No data received");
inline const QString VersionPrefix = QStringLiteral("Version: ");

inline const QString ClearMemoryQuestion = QStringLiteral("Are you sure to clear TK4-MX memory ?");
inline const QString PowerOffQuestion = QStringLiteral("Are you sure to Power OFF  TK4-MX ?");
inline const QString DownloadQuestion = QStringLiteral("Are you sure to download TK4-MX memory ?");
inline const QString ClearDataQuestion = QStringLiteral("Are you sure to clear data ?");
inline const QString AppendQuestion = QStringLiteral("Append to file DATA.TXT file ?");
inline const QString DeleteQuestion = QStringLiteral("Delete file DATA.TXT file ?");

inline const QString NoDataToClear = QStringLiteral("No data to clear...");
inline const QString NoDataToAppend = QStringLiteral("No data to append...");
inline const QString Downloading = QStringLiteral("Downloading data, please wait...");

// A scanner's reply as its box shows it. Replies are short lines; a babbling scanner's megabyte would keep the box
// from appearing for seconds, and no box shows that much anyway: past MaxReplyShown characters it ends in "…".
inline constexpr qsizetype MaxReplyShown = 1000;
inline QString replyText(const QByteArray &reply)
{
    if (reply.size() <= MaxReplyShown)
        return QString::fromLatin1(reply);
    return QString::fromLatin1(reply.left(MaxReplyShown)) + QChar(0x2026);
}

inline QString reply(const QByteArray &reply, bool version)
{
    return version ? VersionPrefix + replyText(reply) : replyText(reply);
}

inline QString notice(Notice notice)
{
    switch (notice) {
    case Notice::ConnectComPort:
        return ConnectComPort;
    case Notice::Timeout:
        return Timeout;
    case Notice::NoDataToClear:
        return NoDataToClear;
    case Notice::NoDataToAppend:
        break;
    }
    return NoDataToAppend;
}

inline QString question(Question question)
{
    switch (question) {
    case Question::ClearMemory:
        return ClearMemoryQuestion;
    case Question::PowerOff:
        return PowerOffQuestion;
    case Question::Download:
        return DownloadQuestion;
    case Question::ClearData:
        return ClearDataQuestion;
    case Question::Append:
        return AppendQuestion;
    case Question::Delete:
        return DeleteQuestion;
    case Question::None:
        break;
    }
    return {};
}

// The detail under "Com Port Error": which device was tried and why it could not be opened.
inline QString notAPort(const QString &typed)
{
    return QStringLiteral("\"%1\" names no port of the list: pick one of Com1 to Com255.").arg(typed);
}

// Under "Com Port Error" when the device could not be opened: the reason, then where to look further.
inline QString portDetail(const QString &reason)
{
    return reason + QLatin1Char('\n') + PortMessages::RunCheck;
}

inline QString linkLost(int portNumber)
{
    return QStringLiteral("The connection to the scanner on Com%1 was lost; the port is closed.").arg(portNumber);
}

inline QString linkLostDetail(const QString &reason)
{
    const QString sentence = reason.left(1).toUpper() + reason.mid(1);
    return QStringLiteral("%1. What was received is kept. Connect again once the scanner is back.").arg(sentence);
}

inline QString appendFailed(qint64 written, qint64 wanted, bool undone)
{
    if (written <= 0)
        return QStringLiteral("Nothing could be appended to DATA.TXT.");
    if (undone)
        return QStringLiteral("Only %1 of %2 bytes could be appended to DATA.TXT, so they were taken out again: the "
                              "file is as it was before.")
            .arg(written)
            .arg(wanted);
    return QStringLiteral("Only %1 of %2 bytes could be appended to DATA.TXT.").arg(written).arg(wanted);
}

// Why DATA.TXT took no text: the system's words, or what stands there instead of a file.
inline QString appendFailureReason(int error, FileKind kind)
{
    switch (kind) {
    case FileKind::Regular:
        break;
    case FileKind::Pipe:
        return QStringLiteral("it is a named pipe (FIFO), not a regular file");
    case FileKind::Device:
        return QStringLiteral("it is a device, not a regular file");
    case FileKind::Folder:
        return QStringLiteral("it is a folder, not a regular file");
    case FileKind::Other:
        return QStringLiteral("it is not a regular file");
    }
    return error != 0 ? systemText(error) : QStringLiteral("the file takes no more bytes");
}

inline QString appendFailedDetail(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2. The list keeps its text.").arg(path, reason);
}

} // namespace ManagerMessages
