// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The Settings section: the kovwiz.cfg Dravon would use, and what in it stops Dravon.
namespace CheckMessages {

inline const QString IncompleteFix =
    QStringLiteral("It ends before its 26th field. Save the settings again with Kestrum, or remove it.");
inline const QString NotAFileFix = QStringLiteral("Something that is not a file has its name. Remove or rename it.");
inline const QString KestrumStartsFromDefaults =
    QStringLiteral("Kestrum then starts from its defaults, not from these settings, and the defaults clear the "
                   "scanner's memory after every download: set every option again before you save.");

// passedOver: the file and why, as ConfigSource words it.
inline QString passedOver(const QString &passedOver)
{
    return QStringLiteral("Dravon passes over %1.").arg(passedOver);
}

// The settings in a few words: port, speed, output file and whether the scanner is cleared.
inline QString settingValues(const QString &comPort, const QString &baudRate, const QString &outputFile,
                             bool clearsMemory)
{
    return QStringLiteral("%1 at %2 baud, output file %3, %4")
        .arg(comPort, baudRate, outputFile,
             clearsMemory ? QStringLiteral("clears the scanner's memory after the download")
                          : QStringLiteral("keeps the records on the scanner"));
}

inline QString wouldUse(const QString &configuration, const QString &values)
{
    return QStringLiteral("Dravon would use %1: %2.").arg(configuration, values);
}

inline QString startingFolderFirst(const QString &currentFolder)
{
    return QStringLiteral("A kovwiz.cfg in the folder Dravon starts in comes first; this check looked in %1.")
        .arg(currentFolder);
}

inline QString builtInValues(const QString &values)
{
    return QStringLiteral("No complete kovwiz.cfg: Dravon would use its built-in values: %1.").arg(values);
}

inline const QString SaveWithKestrum =
    QStringLiteral("Save the settings with Kestrum. Dravon looks for kovwiz.cfg in:");

// One place Dravon searches, under SaveWithKestrum.
inline QString searchedLocation(const QString &path)
{
    return QStringLiteral("  ") + path;
}

inline QString unusableBaudRate(const QString &baudRate, const QString &configuration)
{
    return QStringLiteral("The BaudRate \"%1\" in %2 is no speed the serial line takes: Dravon stops at once.")
        .arg(baudRate, configuration);
}
inline const QString UnusableBaudRateFix =
    QStringLiteral("Choose 2400, 4800, 9600 or 19200 in Kestrum's \"BAUD Rate\" list and save.");

inline QString unusableComPort(const QString &comPort, const QString &configuration)
{
    return QStringLiteral("The ComPort \"%1\" in %2 names no port number: Dravon reads the number after its first "
                          "four characters, as in \"Com-1\".")
        .arg(comPort, configuration);
}
inline const QString UnusableComPortFix = QStringLiteral("Choose the port in Kestrum's \"Com Port\" list and save.");

// fault: which separator code stops Dravon, as the record formatter words it.
inline QString unusableSeparator(const QString &fault)
{
    return QStringLiteral("The settings stop Dravon: %1.").arg(fault);
}
inline const QString UnusableSeparatorFix = QStringLiteral("Choose those characters again in Kestrum and save.");

} // namespace CheckMessages
