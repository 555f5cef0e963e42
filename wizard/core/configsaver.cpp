// SPDX-License-Identifier: GPL-3.0-or-later

#include "configsaver.h"

#include "configfile.h"
#include "privatefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// True only for a path strictly below the folder, never the folder itself; the added slash keeps
// "/home/u/.configx" from counting as inside "/home/u/.config", and an empty folder holds nothing.
bool isInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Makes the location's folder when it lies in the user's configuration folder, private like the rest of it.
void makeUserFolder(const QString &location)
{
    const QString folder = QDir::cleanPath(QFileInfo(location).absolutePath());
    const QString home = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Nothing is made when the folder already exists, lies outside the configuration folder, or
    // falls under /etc.
    if (QFileInfo::exists(folder) || (folder != home && !isInside(folder, home)) ||
        isInside(folder, QStringLiteral("/etc")))
        return;
    makePrivateFolder(folder);
}

} // namespace

QList<LocationOutcome> saveToLocations(const DownloadConfig &record, const QStringList &locations)
{
    QList<LocationOutcome> outcomes;
    for (const QString &location : locations) {
        makeUserFolder(location);
        LocationOutcome outcome;
        outcome.path = location;
        // Whether this location counts as written rests on writeConfigFile alone, not on making
        // its folder.
        outcome.written = writeConfigFile(location, record, &outcome.error);
        // One outcome per location, in the given order; a location listed twice is written twice.
        outcomes << outcome;
    }
    return outcomes;
}
