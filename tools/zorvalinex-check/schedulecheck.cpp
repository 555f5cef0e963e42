// SPDX-License-Identifier: GPL-3.0-or-later

#include "schedulecheck.h"

#include "schedulemessages.h"

#include <QProcess>
#include <QStringList>

namespace {

namespace SM = ScheduleMessages;

// Applies in turn to starting, finishing and reaping after a kill, so one call can wait up to
// about 9 seconds.
constexpr int SystemctlTimeoutMs = 3000;

// A timestamp property as systemctl prints it; empty, "0" and "n/a" mean none.
QString timestamp(const QHash<QString, QString> &properties, const QString &name)
{
    // A property that is missing from the map also comes back empty, so every "no time" case ends
    // up as an empty string.
    const QString value = properties.value(name).trimmed();
    if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("n/a"))
        return {};
    return value;
}

} // namespace

const QStringList &ScheduleView::properties()
{
    // fromSystemctl joins these names with commas into the single -p argument.
    static const QStringList names = {
        QStringLiteral("Id"),
        QStringLiteral("LoadState"),
        QStringLiteral("UnitFileState"),
        QStringLiteral("ActiveState"),
        QStringLiteral("NextElapseUSecRealtime"),
        QStringLiteral("Result"),
        QStringLiteral("ExecMainStatus"),
        QStringLiteral("ExecMainExitTimestamp"),
        QStringLiteral("WorkingDirectory"),
    };
    return names;
}

ScheduleView ScheduleView::parse(const QString &showOutput)
{
    ScheduleView view;
    QHash<QString, QString> block;
    // Stores the finished block by its Id. Blocks of other units, or without an Id, are dropped,
    // and a later block with the same Id replaces an earlier one.
    const auto finish = [&] {
        const QString id = block.value(QStringLiteral("Id"));
        if (id == SM::Timer)
            view.timer = block;
        else if (id == QLatin1String("zorvalinex-download.service"))
            view.service = block;
        block.clear();
    };
    // A line holding only whitespace also ends a block, as an empty line does.
    for (const QString &line : showOutput.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        // Splits at the first "=", so a value may itself contain "=". Lines with no "=", or with
        // "=" first, are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            block.insert(line.left(equals), line.mid(equals + 1));
    }
    // The last block may have no empty line after it, so it is stored here.
    finish();
    // Only the timer block decides read; the service map may still be empty.
    view.read = !view.timer.isEmpty();
    return view;
}

ScheduleView ScheduleView::fromSystemctl(const QString &systemctl)
{
    QProcess process;
    process.setProgram(systemctl);
    process.setArguments({QStringLiteral("--user"), QStringLiteral("--no-pager"), QStringLiteral("show"), SM::Timer,
                          QStringLiteral("zorvalinex-download.service"), QStringLiteral("-p"),
                          properties().join(QLatin1Char(','))});
    // Gives systemctl empty input, so it cannot wait on the terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    // A start failure, a timeout, a crash or a non-zero exit each yield a default view with read
    // false, and checkSchedule then returns an empty section.
    if (!process.waitForStarted(SystemctlTimeoutMs))
        return {};
    if (!process.waitForFinished(SystemctlTimeoutMs)) {
        // Waits again after the kill so the process has ended before the QProcess object is
        // destroyed.
        process.kill();
        process.waitForFinished(SystemctlTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return parse(QString::fromLocal8Bit(process.readAllStandardOutput()));
}

namespace SetupChecks {

CheckReport::Section checkSchedule(const ScheduleView &schedule, const QString &guide)
{
    // The title is set even when the section stays empty; formatReport hides sections without
    // findings.
    CheckReport::Section section{SM::Title, {}};
    // No user manager, or the units are not installed (a build tree's check on a machine without the package).
    if (!schedule.read || schedule.timer.value(QStringLiteral("LoadState")) != QLatin1String("loaded"))
        return section;

    const QString fileState = schedule.timer.value(QStringLiteral("UnitFileState"));
    // Only these four UnitFileState values count as enabled. Others, such as disabled, static or
    // masked, do not.
    const bool enabled = fileState == QLatin1String("enabled") || fileState == QLatin1String("enabled-runtime") ||
                         fileState == QLatin1String("linked") || fileState == QLatin1String("linked-runtime");
    const bool active = schedule.timer.value(QStringLiteral("ActiveState")) == QLatin1String("active");
    // A schedule that is neither enabled nor active gets an Ok finding with the enable fix, so it
    // never stops a download.
    if (!enabled && !active) {
        section.findings << Finding{Finding::Level::Ok, SM::NotEnabled, SM::enableFix(guide)};
        return section;
    }
    // An active timer reports its next run, which may be empty when systemctl gives no time.
    // Enabled but not active is a Warning with StartFix.
    if (active)
        section.findings << Finding{
            Finding::Level::Ok, SM::enabled(timestamp(schedule.timer, QStringLiteral("NextElapseUSecRealtime"))), {}};
    else
        section.findings << Finding{Finding::Level::Warning, SM::EnabledNotStarted, SM::StartFix};

    // The working directory is reported only when the service block has a non-blank one.
    if (const QString folder = schedule.service.value(QStringLiteral("WorkingDirectory")).trimmed(); !folder.isEmpty())
        section.findings << Finding{Finding::Level::Ok, SM::runsIn(folder), {}};

    // How the last run ended, when it did not end well: the service keeps its result until the next run.
    const QString result = schedule.service.value(QStringLiteral("Result"));
    const QString when = timestamp(schedule.service, QStringLiteral("ExecMainExitTimestamp"));
    // statusIsNumber guards against a missing or non-numeric ExecMainStatus, which would read as
    // 0.
    bool statusIsNumber = false;
    const int status = schedule.service.value(QStringLiteral("ExecMainStatus")).toInt(&statusIsNumber);
    // Result "exit-code" with status 2 gives lastRunFailed(2, when). "exit-code" with status 0 or
    // a non-number, or any other non-success result such as "timeout", falls to lastRunEnded. An
    // empty or "success" result adds nothing.
    if (result == QLatin1String("exit-code") && statusIsNumber && status != 0)
        section.findings << Finding{Finding::Level::Warning, SM::lastRunFailed(status, when), SM::LastRunFix};
    else if (!result.isEmpty() && result != QLatin1String("success"))
        section.findings << Finding{Finding::Level::Warning, SM::lastRunEnded(result, when), SM::LastRunFix};
    return section;
}

} // namespace SetupChecks
