// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

struct LoadedConfig;

// Where a load's settings came from, as Dravon's summary and the set-up check name it.
struct ConfigSource
{
    // From the load and the search list it ran over; relative paths are made absolute.
    static ConfigSource describe(const LoadedConfig &loaded, const QStringList &locations);

    QString configuration;  // the file's full path, or "built-in fallback values"
    QStringList passedOver; // files that were there but could not be used, with the reason
};
