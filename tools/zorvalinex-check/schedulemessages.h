// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The texts of the check's section on the scheduled download (schedulecheck.cpp). Lines of a fix that begin with a
// blank are commands to copy.
namespace ScheduleMessages {

// Heading of the report section that the schedule check fills.
inline const QString Title = QStringLiteral("Scheduled download");

// The timer unit's name as one constant; the texts below spell the same name out literally, so a
// rename has to touch them as well.
inline const QString Timer = QStringLiteral("zorvalinex-download.timer");

inline const QString NotEnabled =
    QStringLiteral("No scheduled download: the systemd user timer zorvalinex-download.timer is not enabled.");
// Fix lines for the not-enabled case; only the second line starts with blanks, so only it is shown
// as a command to copy, and guide fills the %1 of the last line.
inline QStringList enableFix(const QString &guide)
{
    return {QStringLiteral("To have Dravon download each working day at 18:00 (the time can be changed):"),
            QStringLiteral("  systemctl --user enable --now zorvalinex-download.timer"),
            QStringLiteral("See \"Scheduled downloads\" in %1.").arg(guide)};
}

// The wording depends only on whether next is empty: empty gives the "no next run is due" text,
// and anything else is inserted verbatim after "next run:".
inline QString enabled(const QString &next)
{
    return next.isEmpty()
               ? QStringLiteral("The scheduled download is enabled (zorvalinex-download.timer); no next run is due.")
               : QStringLiteral("The scheduled download is enabled (zorvalinex-download.timer); next run: %1.")
                     .arg(next);
}
// folder fills %1, so the text names the folder Dravon runs in and tells the reader which
// kovwiz.cfg the report judged.
inline QString runsIn(const QString &folder)
{
    return QStringLiteral("Dravon runs in %1, and reads the kovwiz.cfg of that folder or of ~/.config/zorvalinex/; "
                          "this report looks at the current folder's.")
        .arg(folder);
}

inline const QString EnabledNotStarted =
    QStringLiteral("zorvalinex-download.timer is enabled but not started: it starts at the next login.");
// The second line begins with two blanks, which marks it as the command to copy.
inline const QStringList StartFix = {QStringLiteral("To start it now:"),
                                     QStringLiteral("  systemctl --user start zorvalinex-download.timer")};

// With when empty only the status appears; otherwise when fills %1 and the status %2 through two
// chained arg calls, e.g. status 3 gives "..., failed with exit status 3."
inline QString lastRunFailed(int status, const QString &when)
{
    return when.isEmpty()
               ? QStringLiteral("The last scheduled download failed with exit status %1.").arg(status)
               : QStringLiteral("The last scheduled download, %1, failed with exit status %2.").arg(when).arg(status);
}
// The two-argument arg fills %1 with when and %2 with result in one pass, so the order of the
// arguments matches the order in the sentence.
inline QString lastRunEnded(const QString &result, const QString &when)
{
    return when.isEmpty()
               ? QStringLiteral("The last scheduled download did not end normally (%1).").arg(result)
               : QStringLiteral("The last scheduled download, %1, did not end normally (%2).").arg(when, result);
}
// Fix for both failed-run texts: two journal and status commands, each indented by two blanks so
// it is copied as a command.
inline const QStringList LastRunFix = {
    QStringLiteral("Its summary line, and what Dravon said, are in the journal (the exit statuses: man Dravon):"),
    QStringLiteral("  journalctl --user -u zorvalinex-download.service -n 20"),
    QStringLiteral("  systemctl --user status zorvalinex-download.service")};

} // namespace ScheduleMessages
