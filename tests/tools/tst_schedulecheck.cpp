// SPDX-License-Identifier: GPL-3.0-or-later

#include "schedulecheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Guide = QStringLiteral("/usr/share/doc/zorvalinex-spp/guide.md");

// What systemctl --user show prints for the two units, with the timer in the given states.
QString showOutput(const QString &fileState, const QString &activeState, const QString &next,
                   const QString &result = QStringLiteral("success"), const QString &status = QStringLiteral("0"),
                   const QString &load = QStringLiteral("loaded"))
{
    // Both units share LoadState (%1), so "not-found" marks both missing at once. The service
    // block always reads static and inactive, with a fixed exit timestamp that
    // failedRunNamesItsStatus expects word for word. The six-argument arg() fills %1 to %6 in one
    // pass, so a value holding "%2" is not filled again.
    return QStringLiteral("Id=zorvalinex-download.timer\nLoadState=%1\nUnitFileState=%2\nActiveState=%3\n"
                          "NextElapseUSecRealtime=%4\n\n"
                          "Id=zorvalinex-download.service\nLoadState=%1\nUnitFileState=static\nActiveState=inactive\n"
                          "Result=%5\nExecMainStatus=%6\nExecMainExitTimestamp=Fri 2026-12-11 18:00:41 CET\n"
                          "WorkingDirectory=/home/op\n")
        .arg(load, fileState, activeState, next, result, status);
}

// Puts each finding's text and its fix lines into one string joined by '|', so a single startsWith
// or contains can look at both. A finding with no fix lines ends in a bare '|'.
QStringList texts(const CheckReport::Section &section)
{
    QStringList all;
    for (const Finding &finding : section.findings)
        all << finding.text + QLatin1Char('|') + finding.fix.join(QLatin1Char('|'));
    return all;
}

// A stand-in for systemctl: a script that records its arguments and prints what it is told to, with the exit status
// it is told to.
QString fakeSystemctl(const QTemporaryDir &dir, const QString &output, int status, bool hang = false)
{
    // The output goes into a file that the script cats, so the text needs no shell quoting. An
    // empty return means a write failed; every caller checks for that before using the path.
    const QString outputFile = dir.filePath(QStringLiteral("output"));
    QFile out(outputFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(output.toUtf8()) < 0)
        return {};
    out.close();
    const QString script = dir.filePath(QStringLiteral("systemctl"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // printf '%s\n' "$@" writes each argument on a line of its own into "args", replacing what was
    // there. askedThroughSystemctl reads that file back line by line.
    QByteArray body =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(dir.filePath(QStringLiteral("args"))) + "'\n";
    // exec replaces the shell with sleep, so the cat and exit lines after it never run. The script
    // prints nothing and lasts 30 seconds.
    if (hang)
        body += "exec sleep 30\n";
    body += "cat '" + QFile::encodeName(outputFile) + "'\nexit " + QByteArray::number(status) + "\n";
    file.write(body);
    file.close();
    // Only the owner may run it; the #! line has /bin/sh run the script.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

} // namespace

// The check's section on the scheduled download, from what a made-up systemctl says: no real user manager is asked.
class TestScheduleCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesBothUnits();
    void nothingWithoutUserManagerOrUnits();
    void notEnabledSaysHow();
    void enabledNamesTheNextRun();
    void enabledNotStarted();
    void failedRunNamesItsStatus();
    void askedThroughSystemctl();
    void systemctlFailingIsQuiet();
    void systemctlHangingIsQuiet();
};

// The blank line between the blocks splits them: the first goes to timer, the second to service.
// Values with spaces, like the next-run date, are kept whole.
void TestScheduleCheck::parsesBothUnits()
{
    const ScheduleView view = ScheduleView::parse(
        showOutput(QStringLiteral("enabled"), QStringLiteral("active"), QStringLiteral("Mon 2026-12-14 18:00:00 CET")));
    QVERIFY(view.read);
    QCOMPARE(view.timer.value(QStringLiteral("UnitFileState")), QStringLiteral("enabled"));
    QCOMPARE(view.timer.value(QStringLiteral("NextElapseUSecRealtime")), QStringLiteral("Mon 2026-12-14 18:00:00 CET"));
    QCOMPARE(view.service.value(QStringLiteral("Result")), QStringLiteral("success"));
    QCOMPARE(view.service.value(QStringLiteral("WorkingDirectory")), QStringLiteral("/home/op"));
}

// Three ways to have nothing to say, each with no findings and so no section content: a default
// view, parsed empty output, and units whose LoadState is not-found.
void TestScheduleCheck::nothingWithoutUserManagerOrUnits()
{
    QVERIFY(SetupChecks::checkSchedule(ScheduleView{}, Guide).findings.isEmpty());
    QVERIFY(SetupChecks::checkSchedule(ScheduleView::parse(QString()), Guide).findings.isEmpty());
    // An empty UnitFileState and next run, as for units that are not installed.
    const ScheduleView notInstalled =
        ScheduleView::parse(showOutput(QString(), QStringLiteral("inactive"), QString(), QStringLiteral("success"),
                                       QStringLiteral("0"), QStringLiteral("not-found")));
    QVERIFY(SetupChecks::checkSchedule(notInstalled, Guide).findings.isEmpty());
}

// A disabled timer is not a fault: the one finding is Ok. It still carries the enable command,
// indented two spaces like every command line, and the guide's path.
void TestScheduleCheck::notEnabledSaysHow()
{
    const CheckReport::Section section = SetupChecks::checkSchedule(
        ScheduleView::parse(showOutput(QStringLiteral("disabled"), QStringLiteral("inactive"), QString())), Guide);
    QCOMPARE(section.title, QStringLiteral("Scheduled download"));
    QCOMPARE(section.findings.size(), 1);
    QCOMPARE(section.findings.at(0).level, Finding::Level::Ok);
    QVERIFY(section.findings.at(0).text.contains(QLatin1String("not enabled")));
    QVERIFY(section.findings.at(0).fix.contains(
        QStringLiteral("  systemctl --user enable --now zorvalinex-download.timer")));
    QVERIFY(section.findings.at(0).fix.join(QLatin1Char(' ')).contains(Guide));
}

// Enabled and active gives two Ok findings. The first is built from the unit name and
// NextElapseUSecRealtime. The second is built from the service block's WorkingDirectory.
void TestScheduleCheck::enabledNamesTheNextRun()
{
    const CheckReport::Section section =
        SetupChecks::checkSchedule(ScheduleView::parse(showOutput(QStringLiteral("enabled"), QStringLiteral("active"),
                                                                  QStringLiteral("Mon 2026-12-14 18:00:00 CET"))),
                                   Guide);
    const QStringList all = texts(section);
    QCOMPARE(all.size(), 2);
    QVERIFY2(all.at(0).startsWith(QLatin1String("The scheduled download is enabled (zorvalinex-download.timer); next "
                                                "run: Mon 2026-12-14 18:00:00 CET.")),
             qPrintable(all.at(0)));
    QVERIFY2(all.at(1).contains(QLatin1String("Dravon runs in /home/op")), qPrintable(all.at(1)));
    for (const Finding &finding : section.findings)
        QCOMPARE(finding.level, Finding::Level::Ok);
}

// Enabled but not active turns the first finding into a warning with a start command, not an
// enable command.
void TestScheduleCheck::enabledNotStarted()
{
    const CheckReport::Section section = SetupChecks::checkSchedule(
        ScheduleView::parse(showOutput(QStringLiteral("enabled"), QStringLiteral("inactive"), QString())), Guide);
    QCOMPARE(section.findings.at(0).level, Finding::Level::Warning);
    QVERIFY(section.findings.at(0).fix.contains(QStringLiteral("  systemctl --user start zorvalinex-download.timer")));
}

// A failed last run adds a warning as the last finding. With Result exit-code and status 1, the
// text quotes ExecMainExitTimestamp and the status.
void TestScheduleCheck::failedRunNamesItsStatus()
{
    const CheckReport::Section section =
        SetupChecks::checkSchedule(ScheduleView::parse(showOutput(QStringLiteral("enabled"), QStringLiteral("active"),
                                                                  QStringLiteral("Mon 2026-12-14 18:00:00 CET"),
                                                                  QStringLiteral("exit-code"), QStringLiteral("1"))),
                                   Guide);
    const Finding &last = section.findings.constLast();
    QCOMPARE(last.level, Finding::Level::Warning);
    QCOMPARE(last.text, QStringLiteral("The last scheduled download, Fri 2026-12-11 18:00:41 CET, failed with exit "
                                       "status 1."));
    QVERIFY(last.fix.contains(QStringLiteral("  journalctl --user -u zorvalinex-download.service -n 20")));

    // With Result "timeout", the text names the result instead of an exit status. The empty next
    // run shows this finding does not need one.
    const CheckReport::Section timedOut = SetupChecks::checkSchedule(
        ScheduleView::parse(showOutput(QStringLiteral("enabled"), QStringLiteral("active"), QString(),
                                       QStringLiteral("timeout"), QStringLiteral("7"))),
        Guide);
    QVERIFY(timedOut.findings.constLast().text.contains(QLatin1String("did not end normally (timeout)")));
}

// The fake script's output must reach the view unchanged, and the call must ask exactly for the
// two units.
void TestScheduleCheck::askedThroughSystemctl()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString systemctl = fakeSystemctl(
        dir,
        showOutput(QStringLiteral("enabled"), QStringLiteral("active"), QStringLiteral("Mon 2026-12-14 18:00:00 CET")),
        0);
    QVERIFY(!systemctl.isEmpty());
    const ScheduleView view = ScheduleView::fromSystemctl(systemctl);
    QVERIFY(view.read);
    QCOMPARE(view.timer.value(QStringLiteral("ActiveState")), QStringLiteral("active"));
    QFile args(dir.filePath(QStringLiteral("args")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the last newline.
    const QStringList asked = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first five arguments are fixed. Then come "-p" and one comma-joined property list,
    // compared in order with ScheduleView::properties().
    QCOMPARE(asked.mid(0, 5),
             (QStringList{QStringLiteral("--user"), QStringLiteral("--no-pager"), QStringLiteral("show"),
                          QStringLiteral("zorvalinex-download.timer"), QStringLiteral("zorvalinex-download.service")}));
    // value() gives an empty string past the end, so a shorter call fails the compare instead of
    // reading out of range.
    QCOMPARE(asked.value(5), QStringLiteral("-p"));
    QCOMPARE(asked.value(6).split(QLatin1Char(',')), ScheduleView::properties());
}

void TestScheduleCheck::systemctlFailingIsQuiet()
{
    // As systemctl --user answers without a user manager: "Failed to connect to bus", status 1.
    QTemporaryDir dir;
    // Two failures, both leaving read false: a script that prints nothing and exits 1, and a path
    // where no program exists.
    QVERIFY(dir.isValid());
    QVERIFY(!ScheduleView::fromSystemctl(fakeSystemctl(dir, QString(), 1)).read);
    // Nothing is ever created under this name in dir.
    QVERIFY(!ScheduleView::fromSystemctl(dir.filePath(QStringLiteral("no-such-systemctl"))).read);
}

void TestScheduleCheck::systemctlHangingIsQuiet()
{
    QTemporaryDir dir;
    // The fake prints nothing and sleeps 30 seconds, so read must be false whether fromSystemctl
    // stops waiting or gets no output.
    QVERIFY(dir.isValid());
    // A user manager that never answers must not hold the report: the check gives up on systemctl and says nothing.
    QVERIFY(!ScheduleView::fromSystemctl(fakeSystemctl(dir, QString(), 0, true)).read);
}

// QTEST_GUILESS_MAIN makes a QCoreApplication, so no display is needed. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestScheduleCheck)
#include "tst_schedulecheck.moc"
