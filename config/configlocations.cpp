// SPDX-License-Identifier: GPL-3.0-or-later

#include "configlocations.h"

#include <QStandardPaths>

QStringList configLocations()
{
    // The first entry is relative, so it is looked up in whatever directory is current when it is
    // opened; the second follows the user's configuration folder as QStandardPaths reports it.
    return {
        QStringLiteral("kovwiz.cfg"),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/zorvalinex/kovwiz.cfg"),
        QStringLiteral("/etc/xdg/zorvalinex/kovwiz.cfg"),
        QStringLiteral("/etc/zorvalinex/kovwiz.cfg"),
    };
}
