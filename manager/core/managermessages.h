// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "portmessages.h"

#include <QByteArray>
#include <QString>

// Every caption and text the manager shows in a message box or window title, in one place.
namespace ManagerMessages {

inline const QString Title = QStringLiteral("TK4-MX");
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

inline const QString DataFileName = QStringLiteral("DATA.TXT");

// A scanner's reply as its box shows it. Replies are short lines; a babbling scanner's megabyte would keep the box
// from appearing for seconds, and no box shows that much anyway: past MaxReplyShown characters it ends in "…".
inline constexpr qsizetype MaxReplyShown = 1000;
inline QString replyText(const QByteArray &reply)
{
    if (reply.size() <= MaxReplyShown)
        return QString::fromLatin1(reply);
    return QString::fromLatin1(reply.left(MaxReplyShown)) + QChar(0x2026);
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

inline QString appendFailed(qint64 written, qint64 wanted)
{
    if (written <= 0)
        return QStringLiteral("Nothing could be appended to DATA.TXT.");
    return QStringLiteral("Only %1 of %2 bytes could be appended to DATA.TXT.").arg(written).arg(wanted);
}

inline QString appendFailedDetail(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2. The list keeps its text.").arg(path, reason);
}

} // namespace ManagerMessages
