#pragma once

#include "downloadconfig.h"

#include <QString>
#include <QStringList>

class QIODevice;

// verfil: true when all 26 fields were read; on failure the fields already read keep what was read.
bool readConfigFile(const QString &path, DownloadConfig &config);
// The same reader on any byte source (used by the fuzzer and tests).
bool readConfigFields(QIODevice &in, DownloadConfig &config);
// writecfg: creates or replaces the file, exact bytes. Returns false when it could not (callers stay silent);
// error, when given, then says why.
bool writeConfigFile(const QString &path, const DownloadConfig &config, QString *error = nullptr);
// savecfg: writecfg at every location in order, whatever happened at the previous one.
void saveConfig(const DownloadConfig &config, const QStringList &locations);

struct LoadedConfig
{
    DownloadConfig config;
    int location = -1; // index into the location list; -1: the fallback values
};
// loadcfg: first location whose file reads completely wins; else the fallback values.
LoadedConfig loadConfig(const QStringList &locations);
