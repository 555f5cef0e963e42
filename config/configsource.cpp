// SPDX-License-Identifier: GPL-3.0-or-later

#include "configsource.h"

#include "configfile.h"

#include <QFileInfo>

namespace {

QString problemText(const LoadedConfig::PassedOver &file)
{
    switch (file.problem) {
    case ConfigProblem::Incomplete:
        return QStringLiteral("incomplete");
    case ConfigProblem::NotAFile:
        return QStringLiteral("not a regular file");
    case ConfigProblem::Unreadable:
        return QStringLiteral("unreadable: ") + file.detail;
    case ConfigProblem::None:
    case ConfigProblem::Missing:
        break;
    }
    return QStringLiteral("not used");
}

} // namespace

ConfigSource ConfigSource::describe(const LoadedConfig &loaded, const QStringList &locations)
{
    ConfigSource source;
    source.configuration = loaded.location >= 0 && loaded.location < locations.size()
                               ? QFileInfo(locations.at(loaded.location)).absoluteFilePath()
                               : QStringLiteral("built-in fallback values");
    for (const LoadedConfig::PassedOver &file : loaded.passedOver)
        source.passedOver << QStringLiteral("%1 (%2)").arg(QFileInfo(file.path).absoluteFilePath(), problemText(file));
    return source;
}
