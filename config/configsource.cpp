// SPDX-License-Identifier: GPL-3.0-or-later

#include "configsource.h"

#include "configfile.h"
#include "configmessages.h"

#include <QFileInfo>

namespace {

QString problemText(const LoadedConfig::PassedOver &file)
{
    // None and Missing fall through to the generic NotUsed text; loadConfig never lists either
    // one, but the switch still covers every value.
    switch (file.problem) {
    case ConfigProblem::Incomplete:
        return ConfigMessages::Incomplete;
    case ConfigProblem::NotAFile:
        return ConfigMessages::NotAFile;
    case ConfigProblem::Unreadable:
        return ConfigMessages::unreadable(file.detail);
    case ConfigProblem::None:
    case ConfigProblem::Missing:
        break;
    }
    return ConfigMessages::NotUsed;
}

} // namespace

ConfigSource ConfigSource::describe(const LoadedConfig &loaded, const QStringList &locations)
{
    ConfigSource source;
    // An index outside the list, such as -1 after the fallback or a list shorter than the one the
    // load searched, names the built-in fallback instead of indexing.
    source.configuration = loaded.location >= 0 && loaded.location < locations.size()
                               ? QFileInfo(locations.at(loaded.location)).absoluteFilePath()
                               : ConfigMessages::BuiltInFallback;
    // One line per passed-over file, in the load's search order; each relative path is made
    // absolute against the current directory.
    for (const LoadedConfig::PassedOver &file : loaded.passedOver)
        source.passedOver << ConfigMessages::passedOver(QFileInfo(file.path).absoluteFilePath(), problemText(file));
    return source;
}
