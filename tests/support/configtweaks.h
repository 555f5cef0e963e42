// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"

#include <QList>
#include <QMetaType>

#include <utility>

// A few fields of a configuration changed from a starting point, as test rows give them.
using ConfigTweaks = QList<std::pair<QByteArray DownloadConfig::*, QByteArray>>;
Q_DECLARE_METATYPE(ConfigTweaks)

inline DownloadConfig tweaked(DownloadConfig config, const ConfigTweaks &tweaks)
{
    for (const auto &[field, value] : tweaks)
        config.*field = value;
    return config;
}
