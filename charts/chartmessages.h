// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The words of the charts' codes a user reads: the captions, an empty cell, and why a line of setting-codes.conf is
// not taken.
// Free of windows, for the set-up check too.
namespace ChartMessages {

// The command codes' captions under their barcodes; the quantity codes show the character they stand for.
inline const QString FactoryDefaultCode = QStringLiteral("Factory Default");
inline const QString DefaultCode = QStringLiteral("Default");
inline const QString BluetoothSppCode = QStringLiteral("Bluetooth SPP");
inline const QString PairingCode = QStringLiteral("Pairing");
inline const QString RealTimeCode = QStringLiteral("Real Time");
inline const QString InventoryCode = QStringLiteral("Inventory");

// The symbologies' names for people; setting-codes.conf names them by their own words ("qr", "code128", ...).
inline const QString QrCodeName = QStringLiteral("QR Code");
inline const QString Code128Name = QStringLiteral("Code 128");
inline const QString DataMatrixName = QStringLiteral("Data Matrix");
inline const QString Pdf417Name = QStringLiteral("PDF417");

inline const QString NotSet = QStringLiteral("NOT SET");

// Under "NOT SET" in a code's empty cell: which entry to write, and in which file.
inline QString whereToSet(const QString &key, const QString &file)
{
    return QStringLiteral("Write \"%1\" in %2").arg(key, file);
}

inline const QString NoEquals = QStringLiteral("no \"=\" between the code's name and its payload");
inline const QString NoName = QStringLiteral("no code name before \"=\"");
inline const QString TooManyWords = QStringLiteral("more than a code name and a symbology before \"=\"");
inline const QString EmptyPayload = QStringLiteral("the payload is empty");
inline const QString BadHexEscape = QStringLiteral("\\x needs two hexadecimal digits");
inline const QString TrailingBackslash = QStringLiteral("a lone \\ at the end of the payload (write \\\\)");

inline QString unknownCode(const QString &key, const QStringList &known)
{
    return QStringLiteral("unknown code \"%1\"; the codes are %2").arg(key, known.join(QStringLiteral(", ")));
}

inline QString unknownSymbology(const QString &word, const QStringList &known)
{
    return QStringLiteral("unknown symbology \"%1\"; the symbologies are %2")
        .arg(word, known.join(QStringLiteral(", ")));
}

inline QString unknownEscape(const QString &escape)
{
    return QStringLiteral("unknown escape \"%1\"; the escapes are \\\\ \\r \\n \\t \\xHH").arg(escape);
}

inline QString cannotCarry(const QString &symbology)
{
    return QStringLiteral("%1 cannot carry this payload: too long, or a byte it has no code for").arg(symbology);
}

inline QString setTwice(int line)
{
    return QStringLiteral("the code is already set on line %1 of this file").arg(line);
}

inline QString unreadable(const QString &reason)
{
    return QStringLiteral("the file cannot be read: %1").arg(reason);
}

inline const QString NotAFile = QStringLiteral("the file cannot be read: it is not a regular file");
inline const QString TooLarge = QStringLiteral("the file cannot be read: larger than 1 MiB");

} // namespace ChartMessages
