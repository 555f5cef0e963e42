// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// Why a configuration file was not used.
enum class ConfigProblem { None, Missing, NotAFile, Unreadable, Incomplete };

// verfil: true when all 26 fields were read; on failure the fields already read keep what was read.
bool readConfigFile(const QString &path, DownloadConfig &config);
// The same, telling why a file was not used; detail holds the system's error text for Unreadable. Only regular
// files are read: a named pipe or a device of that name is NotAFile, never waited on.
ConfigProblem readConfigFileChecked(const QString &path, DownloadConfig &config, QString *detail = nullptr);
// The same reader on any byte source (used by the fuzzer and tests).
bool readConfigFields(QIODevice &in, DownloadConfig &config);
// The exact bytes writeConfigFile puts on disk.
QByteArray configFileBytes(const DownloadConfig &config);
// writecfg: creates or replaces the file, exact bytes. Returns false when it could not (callers stay silent);
// error, when given, then says why.
bool writeConfigFile(const QString &path, const DownloadConfig &config, QString *error = nullptr);

struct LoadedConfig
{
    DownloadConfig config;
    int location = -1; // index into the location list; -1: the fallback values

    // A file that was there but could not be used, so the search went past it.
    struct PassedOver
    {
        QString path;
        ConfigProblem problem = ConfigProblem::None;
        QString detail;
    };
    QList<PassedOver> passedOver; // in search order; missing files are not listed
};
// loadcfg: first location whose file reads completely wins; else the fallback values.
LoadedConfig loadConfig(const QStringList &locations);
