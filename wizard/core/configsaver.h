// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"

#include <QList>
#include <QString>
#include <QStringList>

struct LocationOutcome
{
    QString path;
    bool written = false;
    QString error; // why it was not written
};

// savecfg for the wizard: writes the record to every location in order, each copy atomically (a reader never
// sees half a file, even if the wizard dies mid-save), and says how each went. A missing folder is made only
// inside the user's own configuration folder, so that the download program started anywhere finds the
// settings; system folders are left for an administrator to make.
QList<LocationOutcome> saveToLocations(const DownloadConfig &record, const QStringList &locations);
