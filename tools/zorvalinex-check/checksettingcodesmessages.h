// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The Setting codes section: which codes of the barcode charts the setting files give.
namespace CheckMessages {

// "\"Bluetooth SPP\" (bluetooth-spp)".
inline QString settingCodeName(const QString &caption, const QString &key)
{
    return QStringLiteral("\"%1\" (%2)").arg(caption, key);
}

inline QString settingCodeSet(const QString &name, const QString &symbology, const QString &file, int line)
{
    return QStringLiteral("%1 is set: %2, from %3, line %4.").arg(name, symbology, file).arg(line);
}

inline QString settingCodePassedOver(const QString &where, const QString &reason)
{
    // where: the place the code was found; reason: why it is not used.
    return QStringLiteral("%1: %2. The charts pass it over.").arg(where, reason);
}

inline QString noSettingFile(const QStringList &files)
{
    // files: every setting file looked for, joined with ", ".
    return QStringLiteral("There is no setting file: none of %1.").arg(files.join(QStringLiteral(", ")));
}

inline QString settingFilesRead(const QStringList &files)
{
    return QStringLiteral("Read: %1.").arg(files.join(QStringLiteral(", ")));
}

// read: noSettingFile or settingFilesRead.
inline QString settingCodesUnset(const QStringList &names, const QString &read)
{
    // read: a whole sentence appended after a blank, as the second part of the same finding.
    return QStringLiteral("Not set: %1. The barcode charts show these as empty cells, so the scanner cannot be set up "
                          "that way from them. %2")
        .arg(names.join(QStringLiteral(", ")), read);
}

inline QString writeSettingCodes(const QString &file, const QString &guide, const QString &example)
{
    // example: an example file the reader is sent to, next to the guide's "Setting barcodes" part.
    return QStringLiteral("Write each code from the scanner's manual as a line \"name = payload\" in %1; the suite's "
                          "guide (%2, \"Setting barcodes\") and %3 show how.")
        .arg(file, guide, example);
}

} // namespace CheckMessages
