#pragma once

#include "messagebox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every text the download program shows in a message box, in one place.
namespace DravonMessages {

inline const QString Title = QStringLiteral("Vantorel");
inline const QString BusyTitle = QStringLiteral("VANTOREL");
inline const QString UnableToConnect = QStringLiteral("Unable to connect! Try again or verify Port number");
inline const QString Overwrite = QStringLiteral("File exists! Overwrite ?");
inline const QString Busy = QStringLiteral("File is busy !! please close the other application and retry.");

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

inline QString recordsKept(const QStringList &reasons)
{
    return QStringLiteral("The records were kept on the scanner, its memory was not cleared: %1.\n"
                          "Check the output file and download again.")
        .arg(reasons.join(QStringLiteral("; ")));
}

inline QString linkLost(const QString &detail)
{
    return QStringLiteral("The connection to the scanner was lost (%1).\n"
                          "The records were kept on the scanner; the lines already written stay in the file.")
        .arg(detail);
}

} // namespace DravonMessages
