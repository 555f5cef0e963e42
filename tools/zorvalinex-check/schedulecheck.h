// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "checkreport.h"

#include <QHash>
#include <QString>

// The scheduled download: the systemd user units zorvalinex-download.timer and zorvalinex-download.service
// (packaging/systemd/), as the user's service manager sees them. Read with
//   systemctl --user show zorvalinex-download.timer zorvalinex-download.service -p ...
// so that the check needs no D-Bus conversation of its own with systemd; read quietly: without a user manager
// (no systemd, no login session, no systemctl) there is nothing to say.
struct ScheduleView
{
    bool read = false;               // systemctl answered; false: no user manager, and the section stays empty
    QHash<QString, QString> timer;   // the timer's properties, by name
    QHash<QString, QString> service; // the service's properties, by name

    // Runs systemctl (the program given, for tests a fake) with a short timeout.
    static ScheduleView fromSystemctl(const QString &systemctl = QStringLiteral("systemctl"));
    // Reads the output of systemctl show for both units: blocks of Name=value lines, split by an empty line, each
    // with its Id.
    static ScheduleView parse(const QString &showOutput);
    // The properties asked for.
    static const QStringList &properties();
};

namespace SetupChecks {

// Whether the timer is enabled and when it runs next, and how the last scheduled download ended if it failed.
// guide: where the reader finds the guide. Empty when the units are not installed or there is no user manager.
CheckReport::Section checkSchedule(const ScheduleView &schedule, const QString &guide);

} // namespace SetupChecks
