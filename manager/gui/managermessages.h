// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "datafile.h"
#include "fileio.h"
#include "managerview.h"
#include "portmessages.h"

#include <QByteArray>
#include <QLatin1String>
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

// The main window's labels; the indicator's state for a screen reader, which cannot see its colour.
inline const QString PortLabel = QStringLiteral("Com PORT");
inline const QString CommandsFrame = QStringLiteral("Commands list");
inline const QString Connected = QStringLiteral("Connected");
inline const QString NotConnected = QStringLiteral("Not connected");

// The buttons of the receiving windows, and Quit of the main window too.
inline const QString ClearListButton = QStringLiteral("Clear list");
inline const QString AppendButton = QStringLiteral("Append to DATA.TXT");
inline const QString DeleteButton = QStringLiteral("Delete DATA.TXT");
inline const QString QuitButton = QStringLiteral("Quit");
inline const QString DownloadButton = QStringLiteral("Download data");

// The main window's buttons by their designed names: its own and the scanner commands of the command table.
struct ButtonCaption
{
    QLatin1String objectName;
    QString caption;
};
inline const ButtonCaption MainButtons[] = {
    {QLatin1String("Command34"), QStringLiteral("Command barcodes")},
    {QLatin1String("Command1"), QStringLiteral("Connect")},
    {QLatin1String("Command2"), QStringLiteral("Disconnect")},
    {QLatin1String("Command3"), QuitButton},
    {QLatin1String("Command33"), QStringLiteral("About")},
    {QLatin1String("Command19"), QStringLiteral("RX Data")},
    {QLatin1String("Command17"), QStringLiteral("RX Memory data")},
    {QLatin1String("Command4"), QStringLiteral("Total Records")},
    {QLatin1String("Command9"), QStringLiteral("Battery Status")},
    {QLatin1String("Command24"), QStringLiteral("Version")},
    {QLatin1String("Command5"), QStringLiteral("Scan")},
    {QLatin1String("Command7"), QStringLiteral("Stop Scan")},
    {QLatin1String("Command26"), QStringLiteral("Test Buzzer")},
    {QLatin1String("Command25"), QStringLiteral("Test Vibrator")},
    {QLatin1String("Command13"), QStringLiteral("Inventory Mode")},
    {QLatin1String("Command14"), QStringLiteral("Real Time Mode")},
    {QLatin1String("Command8"), QStringLiteral("Mixed Mode")},
    {QLatin1String("Command15"), QStringLiteral("Standby in 30 Sec.")},
    {QLatin1String("Command32"), QStringLiteral("Standby in 2 Min.")},
    {QLatin1String("Command18"), QStringLiteral("Standby in 5 Min.")},
    {QLatin1String("Command20"), QStringLiteral("Standby in 10 Min.")},
    {QLatin1String("Command22"), QStringLiteral("Standby 30 Min.")},
    {QLatin1String("Command23"), QStringLiteral("Standby Never")},
    {QLatin1String("Command16"), QStringLiteral("Clear Memory")},
    {QLatin1String("Command6"), QStringLiteral("Power Off")},
};

inline QString mainButton(QLatin1String objectName)
{
    for (const ButtonCaption &button : MainButtons) {
        if (button.objectName == objectName)
            return button.caption;
    }
    return {};
}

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
