// SPDX-License-Identifier: GPL-3.0-or-later

// Dravon's faults end to end: the real window against scanner-sim, as tests/download runs it.

#include "dravonrun.h"
#include "faultrow.h"
#include "mainwindow.h"
#include "recordformatter.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace {

// Record count for the large scenarios; with paced delivery it is big enough that the 1000-line
// trigger used by the mid-run scenarios fires well before the download ends.
constexpr int Download = 5000;
// Frame text checked with run.sent(): whether it went out decides if a row reports the scanner's
// memory as "cleared" or "kept", and expectKept fails when it did.
const char *const ClearFrame = "BA 05 18";
// Box texts below are matched as substrings with contains(), so each only needs to be a fragment
// of what the program shows.
const QString LinkLostText = QStringLiteral("connection to the scanner was lost");
const QString KeptText = QStringLiteral("kept on the scanner");
const QString BusyText = QStringLiteral("File is busy !! please close the other application and retry.");

// The output file as lines of records: consecutive records from the first one found, each as "<record>|".
struct FileLines
{
    // Set from the first line alone; a first line that matches no record leaves -1, and readLines
    // then marks the result wrong.
    int first = -1; // index of the record on the first line; -1 for none
    // Count of consecutive matching lines from first onward; counting stops at the first line that
    // breaks the sequence.
    int whole = 0;
    bool endLine = false; // "<EOT>" last
    bool partial = false; // bytes after the last CR LF
    bool wrong = false;   // a line that is not the next record's line

    // True only for a clean run of exactly count lines starting at firstRecord. With count 0,
    // first is not checked, so an empty file (first -1, whole 0) satisfies recordsFrom(0, 0).
    bool recordsFrom(int firstRecord, int count) const
    {
        return !partial && !wrong && whole == count && (count == 0 || first == firstRecord);
    }
    QString describe() const
    {
        // Reports 1-based record numbers: first 0 with whole 3 reads "3 whole lines = records 1–3
        // in order".
        QString text = whole == 0 ? QStringLiteral("no record line")
                                  : QStringLiteral("%1 whole lines = records %2–%3 in order")
                                        .arg(whole)
                                        .arg(first + 1)
                                        .arg(first + whole);
        text += endLine ? QStringLiteral(", then the end line") : QStringLiteral(", no end line");
        if (partial)
            text += QStringLiteral(", A PARTIAL LINE at the end");
        if (wrong)
            text += QStringLiteral(", A WRONG LINE");
        return text;
    }
};

// Splits the file on CR LF, notes trailing bytes as partial, drops a final "<EOT>" line, then
// checks that the remaining lines are "<record>|" lines for consecutive records. Example: lines
// "R3|", "R4|", "R6|" give first 3, whole 2, wrong true.
FileLines readLines(const QByteArray &file, const QList<QByteArray> &records)
{
    FileLines result;
    QList<QByteArray> lines;
    qsizetype at = 0;
    // Each search starts at the byte after the previous CR LF, so a lone CR or LF stays inside a
    // line and never splits it.
    for (qsizetype end = file.indexOf("\r\n"); end >= 0; end = file.indexOf("\r\n", at)) {
        lines << file.mid(at, end - at);
        at = end + 2;
    }
    // Anything after the last CR LF, even one byte, counts as a partial line; those bytes never
    // become an entry in lines.
    result.partial = at < file.size();
    // Only the very last line is taken as the end line; an "<EOT>" anywhere else stays in lines
    // and makes the result wrong.
    if (!lines.isEmpty() && lines.constLast() == "<EOT>") {
        result.endLine = true;
        lines.removeLast();
    }
    if (lines.isEmpty())
        return result;
    // Maps each expected line text to its record position; if two records share a text, the later
    // insert wins, so that text maps to the later position.
    QHash<QByteArray, int> index;
    for (int i = 0; i < records.size(); ++i)
        index.insert(records.at(i) + '|', i);
    // The first line fixes the starting record; every later line must map to exactly the next
    // position.
    result.first = index.value(lines.constFirst(), -1);
    for (const QByteArray &line : std::as_const(lines)) {
        // A first line that maps to no record fails here on the first pass, so whole stays 0 and
        // wrong is set.
        if (result.first < 0 || index.value(line, -1) != result.first + result.whole) {
            result.wrong = true;
            break;
        }
        ++result.whole;
    }
    return result;
}

// Looks the label up by the status's integer value, so the table's order follows that numbering; a
// status of 4 prints "4 (link lost)".
QString exitText(ExitStatus status)
{
    static const char *const names[] = {"done",      "could not connect", "file busy", "records kept",
                                        "link lost", "stopped",           "declined"};
    const int code = static_cast<int>(status);
    return QStringLiteral("%1 (%2)").arg(code).arg(QLatin1String(names[code]));
}

// What the operator saw: every message box (text and detail), then the last step shown in Label6.
QString sees(DravonRun &run, const QString &dir)
{
    // Builds one "; "-joined line: each box, then "no main window" if it never appeared, then the
    // last non-empty step.
    QStringList parts;
    // Replaces run-specific paths with fixed placeholders and folds the text onto one line, so
    // rows from different runs compare as equal text.
    const auto tidy = [&](QString text) {
        text.replace(run.workDir(), QStringLiteral("<work>"));
        text.replace(run.simulator().portsDir(), QStringLiteral("<ports>"));
        // An empty dir is skipped, since replacing an empty string would insert the placeholder
        // between every character.
        if (!dir.isEmpty())
            text.replace(dir, QStringLiteral("<dir>"));
        return oneLine(text);
    };
    for (const MessageBox::Shown &box : run.messages) {
        QString part = QStringLiteral("box \"%1\"").arg(tidy(box.text));
        if (!box.informative.isEmpty())
            part += QStringLiteral(" (%1)").arg(tidy(box.informative));
        parts << part;
    }
    if (!run.windowShown)
        parts << QStringLiteral("no main window");
    // Searches from the end with reverse iterators, so the step reported is the latest non-empty
    // function text, and empty entries after it are passed over.
    const auto step = std::find_if(run.seenFunctions.crbegin(), run.seenFunctions.crend(),
                                   [](const QString &text) { return !text.isEmpty(); });
    if (step != run.seenFunctions.crend())
        parts << QStringLiteral("step \"%1\"").arg(*step);
    return parts.join(QStringLiteral("; "));
}

// Fills the fields every scenario shares; scenarios then add content, checks and a verdict. When
// the run did not end, the exit status is replaced by "DID NOT END" and a problem is recorded at
// once.
FaultRow rowFor(const QString &scenario, DravonRun &run, bool ended, const QString &dir = {})
{
    FaultRow row;
    row.program = QStringLiteral("Dravon");
    row.scenario = scenario;
    row.sees = sees(run, dir);
    row.exitStatus = ended ? exitText(run.exitStatus) : QStringLiteral("DID NOT END");
    row.memory = run.sent(ClearFrame) ? QStringLiteral("cleared") : QStringLiteral("kept");
    if (!ended)
        row.problems << QStringLiteral("the program did not end in time");
    return row;
}

// Problems accumulate on the row; a check that holds adds nothing, so a row with no problems
// passed every check made on it.
void expect(FaultRow &row, bool holds, const QString &problem)
{
    if (!holds)
        row.problems << problem;
}

// Compares and prints the statuses as integers, e.g. "exit status 3, expected 4".
void expectExit(FaultRow &row, const DravonRun &run, ExitStatus status)
{
    expect(row, run.exitStatus == status,
           QStringLiteral("exit status %1, expected %2")
               .arg(static_cast<int>(run.exitStatus))
               .arg(static_cast<int>(status)));
}

// Fails on both zero boxes and several boxes, even when one of several contains the text.
void expectOneBox(FaultRow &row, const DravonRun &run, const QString &text)
{
    expect(row, run.messages.size() == 1 && run.messageText().contains(text),
           QStringLiteral("expected one box saying \"%1\"").arg(text));
}

void expectKept(FaultRow &row, const DravonRun &run)
{
    expect(row, !run.sent(ClearFrame), QStringLiteral("the scanner's memory was cleared"));
}

// The download records are paced so that another program can act in the middle of the run.
QStringList paced(const Records &records)
{
    return {QStringLiteral("--records"),   records.file,        QStringLiteral("--chunk"), QStringLiteral("1024"),
            QStringLiteral("--chunk-gap"), QStringLiteral("30")};
}

int linesIn(const DravonRun &run)
{
    // Counts LF bytes in the output as written so far, so a line still being written is not
    // counted.
    return int(run.outputBytes().count('\n'));
}

// Ten runs, each cut at a byte chosen from the seed, so the same seed repeats the same cuts.
// Points lie in 1 to size-1, so at least one byte is sent and the stream is never complete.
// Sorting prints the rows in stream order.
void linkCut(const FaultOptions &options)
{
    const Records records = makeRecords(Download);
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<qsizetype> anyByte(1, records.stream.size() - 1);
    QList<qsizetype> points;
    for (int i = 0; i < 10; ++i)
        points << anyByte(random);
    std::sort(points.begin(), points.end());
    for (const qsizetype point : std::as_const(points)) {
        DravonRun run;
        const bool ended = run.run(
            {QStringLiteral("--records"), records.file, QStringLiteral("--cut-after-bytes"), QString::number(point)},
            60000);
        // Records whose terminating CR falls before the cut are complete; only those may appear as
        // lines.
        const int before = int(records.stream.left(point).count('\r'));
        // Bytes already sent of the record being cut. Stream "AB\rCD\r" cut at 4: lastIndexOf
        // finds the CR at 2, so into is 1 and the text says "1 bytes into record 2"; cut at 3,
        // into is 0: "after record 1".
        const qsizetype into = point - (records.stream.lastIndexOf('\r', point - 1) + 1);
        const QString where = into == 0 ? QStringLiteral("after record %1").arg(before)
                                        : QStringLiteral("%1 bytes into record %2").arg(into).arg(before + 1);
        FaultRow row =
            rowFor(QStringLiteral("link cut at byte %1 of %2 (%3)").arg(point).arg(records.stream.size()).arg(where),
                   run, ended);
        const FileLines lines = readLines(run.outputBytes(), records.list);
        row.content = lines.describe();
        expectExit(row, run, ExitStatus::LinkLost);
        expectOneBox(row, run, LinkLostText);
        // The file must hold exactly those complete records and no end line, since the download
        // did not finish.
        expect(row, lines.recordsFrom(0, before) && !lines.endLine,
               QStringLiteral("expected exactly the %1 records before the cut as whole lines").arg(before));
        expectKept(row, run);
        row.verdict = QStringLiteral("nothing lost: every record before the cut is a whole line; the scanner keeps "
                                     "all %1")
                          .arg(Download);
        row.print();
    }
}

// Reports the file system's total size (blocks times fragment size), not its free space; "?" when
// statvfs fails.
QString sizeOf(const QString &dir)
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(dir).constData(), &info) != 0)
        return QStringLiteral("?");
    return QStringLiteral("%1 KiB").arg(qint64(info.f_blocks) * qint64(info.f_frsize) / 1024);
}

// Fills the output disk in one of two ways: a file size limit on this process when fsizeLimit is
// set, otherwise whatever space options.dir offers. Then expects whole lines only, status
// RecordsKept and one box.
void fullDisk(const FaultOptions &options)
{
    const Records records = makeRecords(Download);
    DravonRun run;
    run.config.OutputFile = QFile::encodeName(options.dir + QStringLiteral("/OUTPUT.TXT"));
    struct rlimit saved = {};
    void (*savedHandler)(int) = SIG_DFL;
    // The limit and the ignored SIGXFSZ are applied just before startup. Because SIGXFSZ is
    // ignored, a write past the limit fails with an error instead of killing the process.
    if (options.fsizeLimit > 0) {
        // Set once the simulator runs, so that only this program meets the limit.
        run.beforeStartUp = [&] {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            struct rlimit limit = saved;
            limit.rlim_cur = rlim_t(options.fsizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        };
    }
    const bool ended = run.run({QStringLiteral("--records"), records.file}, 60000);
    // Restores the old limit and handler after the run, so later scenarios in this process write
    // without the limit.
    if (options.fsizeLimit > 0) {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
    const QString how = options.fsizeLimit > 0
                            ? QStringLiteral("a file size limit of %1 bytes (RLIMIT_FSIZE)").arg(options.fsizeLimit)
                            : QStringLiteral("a tmpfs of %1").arg(sizeOf(options.dir));
    FaultRow row = rowFor(QStringLiteral("output on a full disk: %1, %2 records of %3 bytes")
                              .arg(how)
                              .arg(Download)
                              .arg(records.stream.size()),
                          run, ended, options.dir);
    const QByteArray file = run.outputBytes();
    const FileLines lines = readLines(file, records.list);
    row.content = QStringLiteral("%1 bytes: %2").arg(file.size()).arg(lines.describe());
    expectExit(row, run, ExitStatus::RecordsKept);
    expectOneBox(row, run, KeptText);
    // Any number of whole lines passes, as long as they start at the first record and stop short
    // of all records.
    expect(row, lines.recordsFrom(0, lines.whole) && lines.whole < Download,
           QStringLiteral("expected the first records as whole lines, then nothing"));
    expectKept(row, run);
    row.verdict = QStringLiteral("nothing lost: only whole lines in the file, the operator is told, the scanner "
                                 "keeps all %1")
                      .arg(Download);
    row.print();
}

// The file-system check only picks the scenario text; the expectations are the same either way: no
// file, status FileBusy or RecordsKept, one box, memory kept.
void readOnlyOutput(const FaultOptions &options)
{
    const Records records = makeRecords(20);
    DravonRun run;
    run.config.OutputFile = QFile::encodeName(options.dir + QStringLiteral("/OUTPUT.TXT"));
    const bool ended = run.run({QStringLiteral("--records"), records.file});
    struct statvfs info = {};
    const bool readOnlyFs =
        ::statvfs(QFile::encodeName(options.dir).constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
    const QString what = readOnlyFs ? QStringLiteral("on a file system mounted read-only")
                                    : QStringLiteral("in a folder the user may not write (mode 555, without root's "
                                                     "rights)");
    FaultRow row = rowFor(QStringLiteral("output file %1").arg(what), run, ended, options.dir);
    row.content = run.outputExists() ? QStringLiteral("FILE CREATED") : QStringLiteral("no file");
    expect(row, !run.outputExists(), QStringLiteral("a file appeared in a folder that cannot be written"));
    expect(row, run.exitStatus == ExitStatus::FileBusy || run.exitStatus == ExitStatus::RecordsKept,
           QStringLiteral("expected exit status 2 or 3"));
    expect(row, run.messages.size() == 1, QStringLiteral("expected one box"));
    expectKept(row, run);
    row.verdict = QStringLiteral("nothing lost: the scanner keeps all 20");
    row.print();
}

QString claimName(OtherProgram::Claim claim)
{
    return claim == OtherProgram::Claim::Flock ? QStringLiteral("flock") : QStringLiteral("fcntl record lock");
}

// Writes a known old file and has another process lock it before the run, then checks that the
// file is byte-identical afterwards and that no download began.
void lockedAtStart(OtherProgram::Claim claim)
{
    const Records records = makeRecords(20);
    DravonRun run;
    TestFiles::write(run.outputPath(), "OLD\r\n");
    const OtherProgram holder(QFile::encodeName(run.outputPath()), claim);
    const bool ended = run.run({QStringLiteral("--records"), records.file});
    FaultRow row =
        rowFor(QStringLiteral("output file locked by another process (%1) before the start").arg(claimName(claim)), run,
               ended);
    row.content = QStringLiteral("unchanged: %1").arg(shortBytes(run.outputBytes()));
    expect(row, holder.holds(), QStringLiteral("the other process could not take its lock"));
    expectExit(row, run, ExitStatus::FileBusy);
    expectOneBox(row, run, BusyText);
    expect(row, run.outputBytes() == "OLD\r\n", QStringLiteral("the old file was changed"));
    // The frame whose sending this check treats as starting the download; it must not appear when
    // the file is busy from the start.
    expect(row, !run.sent("BA 05 16"), QStringLiteral("the download was started"));
    expectKept(row, run);
    row.verdict = QStringLiteral("nothing lost: no download started, old file untouched");
    row.print();
}

// Locks the output file from another process once 1000 lines are written; the download then
// continues paced.
void lockedMidRun(OtherProgram::Claim claim)
{
    const Records records = makeRecords(Download);
    DravonRun run;
    std::unique_ptr<OtherProgram> holder;
    int linesWhenLocked = 0;
    run.watch = [&](MainWindow &) {
        // The assignment inside the condition refreshes linesWhenLocked on each callback until the
        // lock is taken, so it keeps the line count at the moment of locking.
        if (!holder && (linesWhenLocked = linesIn(run)) >= 1000)
            holder = std::make_unique<OtherProgram>(QFile::encodeName(run.outputPath()), claim);
    };
    const bool ended = run.run(paced(records), 90000);
    FaultRow row = rowFor(QStringLiteral("output file locked by another process (%1) after %2 of %3 lines")
                              .arg(claimName(claim))
                              .arg(linesWhenLocked)
                              .arg(Download),
                          run, ended);
    const FileLines lines = readLines(run.outputBytes(), records.list);
    row.content = lines.describe();
    expect(row, holder && holder->holds(), QStringLiteral("the other process could not take its lock"));
    expectExit(row, run, ExitStatus::FileBusy);
    expectOneBox(row, run, BusyText);
    // The check requires every record as a whole line, with no end line.
    expect(row, lines.recordsFrom(0, Download) && !lines.endLine,
           QStringLiteral("expected all record lines whole and no end line"));
    expectKept(row, run);
    row.verdict = QStringLiteral("nothing lost: the lines written stay, the scanner keeps all %1").arg(Download);
    row.print();
}

// Empties the output with the truncate command once 1000 lines are written, then expects the
// operator to be told and no broken line.
void truncatedMidRun(const FaultOptions &)
{
    const Records records = makeRecords(Download);
    DravonRun run;
    int linesWhenCut = 0;
    int truncateStatus = -1;
    run.watch = [&](MainWindow &) {
        // QProcess::execute returns the exit code, or a negative value when the command could not
        // start or crashed, so a negative result lets the next callback try again.
        if (truncateStatus < 0 && (linesWhenCut = linesIn(run)) >= 1000)
            truncateStatus = QProcess::execute(QStringLiteral("truncate"),
                                               {QStringLiteral("-s"), QStringLiteral("0"), run.outputPath()});
    };
    const bool ended = run.run(paced(records), 90000);
    FaultRow row = rowFor(QStringLiteral("output file emptied by another program (truncate -s 0) after %1 of %2 "
                                         "lines")
                              .arg(linesWhenCut)
                              .arg(Download),
                          run, ended);
    const FileLines lines = readLines(run.outputBytes(), records.list);
    row.content = lines.describe() + QStringLiteral(" (what came after the cut)");
    expect(row, truncateStatus == 0, QStringLiteral("truncate failed"));
    expectExit(row, run, ExitStatus::RecordsKept);
    expectOneBox(row, run, QStringLiteral("another program changed the output file"));
    // Only line integrity is checked: after the file was emptied, the lines present start at some
    // later record, so recordsFrom cannot be used.
    expect(row, !lines.partial && !lines.wrong, QStringLiteral("a partial or wrong line"));
    expectKept(row, run);
    row.verdict = QStringLiteral("nothing lost: the operator is told, the scanner keeps all %1").arg(Download);
    row.print();
}

// The lock file name comes from the device's resolved path, so a symlinked device path maps to the
// same lock.
QString lockFileOf(DravonRun &run)
{
    return run.lockDir() + QLatin1Char('/') + UucpLock::fileNameFor(TestFiles::realPath(run.simulator().devicePath()));
}

// PID right-justified in ten characters plus a newline: 1234 becomes "      1234\n".
QByteArray lockText(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

// Three ways the port can be taken: "flock" locks the device itself; "uucp" writes a lock file
// with a live process's PID; "stale" writes one with the PID of a process that has ended. All are
// set up before startup, once the simulator's device exists.
void portHeld(const QString &how)
{
    const Records records = makeRecords(20);
    DravonRun run;
    std::unique_ptr<OtherProgram> holder;
    QString lockFile;
    QByteArray lockContent;
    qint64 holderPid = 0;
    run.beforeStartUp = [&] {
        lockFile = lockFileOf(run);
        if (how == QLatin1String("flock")) {
            holder = std::make_unique<OtherProgram>(
                QFile::encodeName(TestFiles::realPath(run.simulator().devicePath())), OtherProgram::Claim::Flock);
        } else {
            holder = std::make_unique<OtherProgram>(QByteArray(), OtherProgram::Claim::None);
            // For "stale" the OtherProgram still runs but its PID is not used; the lock names an
            // ended process.
            holderPid = how == QLatin1String("stale") ? OtherProgram::endedProcess() : holder->pid();
            lockContent = lockText(holderPid);
            TestFiles::write(lockFile, lockContent);
        }
    };
    const bool ended = run.run({QStringLiteral("--records"), records.file});
    const QString scenario =
        how == QLatin1String("flock")   ? QStringLiteral("port held by another process with flock on the device")
        : how == QLatin1String("stale") ? QStringLiteral("port with a stale UUCP lock (its process has ended)")
                                        : QStringLiteral("port held by another program: UUCP lock with a live PID");
    FaultRow row = rowFor(scenario, run, ended);
    // Replaces the PID with "<pid>" so the row text does not change from run to run.
    row.sees.replace(QString::number(holderPid), QStringLiteral("<pid>"));
    const FileLines lines = readLines(run.outputBytes(), records.list);
    expect(row, holder && holder->holds(), QStringLiteral("the other program could not take its claim"));
    // A stale lock must be taken over: all 20 records, the end line, and no lock file left
    // afterwards.
    if (how == QLatin1String("stale")) {
        row.content = lines.describe();
        expectExit(row, run, ExitStatus::Done);
        expect(row, lines.recordsFrom(0, 20) && lines.endLine, QStringLiteral("expected all 20 lines"));
        expect(row, QDir(run.lockDir()).isEmpty(), QStringLiteral("a lock file was left behind"));
        row.verdict = QStringLiteral("nothing lost: the stale lock is taken over, all 20 records reach the file "
                                     "before the scanner is cleared, no lock file is left");
    } else {
        row.content = run.outputExists() ? QStringLiteral("FILE CREATED") : QStringLiteral("no file");
        expectExit(row, run, ExitStatus::CannotConnect);
        expectOneBox(row, run, QStringLiteral("Unable to connect!"));
        expect(row, run.frames.isEmpty(), QStringLiteral("frames reached the scanner"));
        // holderPid and lockContent are set only in the "uucp" case in this branch, so these two
        // checks are made only there.
        if (holderPid > 0)
            expect(row, run.messageDetail().contains(QString::number(holderPid)),
                   QStringLiteral("the box does not name the holder's process"));
        if (!lockContent.isEmpty())
            expect(row, TestFiles::read(lockFile) == lockContent, QStringLiteral("the other program's lock changed"));
        expectKept(row, run);
        row.verdict = QStringLiteral("nothing lost: nothing sent to the scanner, the other program's claim untouched");
    }
    row.print();
}

// Has the simulator send the file's bytes as the download and announce count records.
QStringList withCount(const QString &file, qsizetype count)
{
    return {QStringLiteral("--download-bytes"), file, QStringLiteral("--count"), QString::number(count)};
}

void withoutCr(const FaultOptions &)
{
    // One MiB with no CR at all, so no record is ever terminated.
    const QByteArray stuck = QByteArray(1 << 20, '7');
    DravonRun run;
    const bool ended = run.run(withCount(writeScratch(QStringLiteral("no-cr.bin"), stuck), 1), 60000);
    FaultRow row =
        rowFor(QStringLiteral("scanner sends 1 MiB without a CR as its download (1 record announced)"), run, ended);
    row.content = shortBytes(run.outputBytes());
    expectExit(row, run, ExitStatus::RecordsKept);
    expectOneBox(row, run, QStringLiteral("longer than 64 KiB were cut off"));
    // The output must be only the end line: the unterminated bytes produce no line at all.
    expect(row, run.outputBytes() == "<EOT>\r\n", QStringLiteral("expected only the end line"));
    expectKept(row, run);
    row.verdict = QStringLiteral("nothing lost: no partial line, the record is reported cut off, the scanner keeps "
                                 "it");
    row.print();
}

// Builds the file expected from a raw stream: split on CR, drop the piece after the last CR (empty
// when the stream ends with CR), strip NULs, format each record, end with "<EOT>". Example:
// "A\0B\rC\r" gives lines for "AB" and "C".
QByteArray expectedFile(const QByteArray &stream, const DownloadConfig &config)
{
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(config);
    QByteArray file;
    QList<QByteArray> records = stream.split('\r');
    records.removeLast();
    for (QByteArray &record : records)
        file += formatter->lineFor(record.replace('\0', QByteArray())) + "\r\n";
    return file + "<EOT>\r\n";
}

// Returns the backup's bytes only when exactly one file is in the backup folder; none or several
// give an empty array, which fails the comparison.
QByteArray backupOf(const DravonRun &run)
{
    const QStringList copies = QDir(run.backupDir()).entryList(QDir::Files);
    return copies.size() == 1 ? TestFiles::read(run.backupDir() + QLatin1Char('/') + copies.first()) : QByteArray();
}

void noiseDownload(const FaultOptions &options)
{
    // Each CR in the noise ends a record, so the announced count equals the number of CRs and the
    // download should finish normally.
    const QByteArray noise = noiseBytes(64 * 1024, options.seed, true);
    const qsizetype records = noise.count('\r');
    DravonRun run;
    const bool ended = run.run(withCount(writeScratch(QStringLiteral("noise.bin"), noise), records), 60000);
    FaultRow row = rowFor(QStringLiteral("scanner sends 64 KiB of binary noise as its download (its %1 CRs "
                                         "announced as records)")
                              .arg(records),
                          run, ended);
    const bool exact = run.outputBytes() == expectedFile(noise, run.config);
    const bool backedUp = backupOf(run) == noise;
    // The count of CR LF minus one leaves out the end line.
    row.content = QStringLiteral("%1 record lines and the end line%2; raw backup %3")
                      .arg(run.outputBytes().count("\r\n") - 1)
                      .arg(exact ? QStringLiteral(", each the formatted record, NULs dropped")
                                 : QStringLiteral(", NOT WHAT WAS SENT"))
                      .arg(backedUp ? QStringLiteral("byte for byte the noise") : QStringLiteral("MISSING OR WRONG"));
    expectExit(row, run, ExitStatus::Done);
    expect(row, run.messages.isEmpty(), QStringLiteral("a box was shown"));
    expect(row, exact, QStringLiteral("the file is not the records as sent"));
    expect(row, backedUp, QStringLiteral("the raw backup is not the noise"));
    row.verdict = QStringLiteral("nothing lost: every record is a line, every byte is in the raw backup before the "
                                 "clear");
    row.print();
}

// Writes every byte as \xNN in lowercase hex, e.g. 0x0A and 0xFF give "\x0a\xff", so arbitrary
// bytes pass as a text argument.
QString escaped(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes)
        text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    return text;
}

// Feeds 200 bytes of noise as the answer to either the version query or the count query, selected
// by option, and expects no broken line and no clear without all records in the file.
void noiseAnswer(const FaultOptions &options, const char *option, const QString &which)
{
    const Records records = makeRecords(20);
    const bool countNoise = QLatin1String(option) == QLatin1String("--count-text");
    DravonRun run;
    QString version;
    bool sawNoData = false;
    // Runs during the run: keeps Label3's latest text and latches the no-data message once seen,
    // so a later change of the step text cannot hide it.
    run.watch = [&](MainWindow &window) {
        if (const auto *label = window.findChild<QLabel *>(QStringLiteral("Label3")))
            version = label->text();
        sawNoData = sawNoData || DravonRun::functionText(window) == QLatin1String("No Data present exiting...");
        // A count answer without a number is no answer: the program asks again for ever, as for a scanner away.
        if (countNoise && run.simulator().frameCount(QStringLiteral("BA 05 17")) >= 3)
            QTest::keyClick(&window, Qt::Key_Escape);
    };
    const QByteArray noise = noiseBytes(200, options.seed, false);
    const bool ended = run.run({QStringLiteral("--records"), records.file, QLatin1String(option), escaped(noise)});
    FaultRow row =
        rowFor(QStringLiteral("scanner answers the %1 query with 200 bytes of binary noise").arg(which), run, ended);
    if (!countNoise)
        row.sees += QStringLiteral("; Label3 shows %1 characters of it").arg(version.size());
    const FileLines lines = readLines(run.outputBytes(), records.list);
    row.content = run.outputExists() ? lines.describe() : QStringLiteral("no file");
    expect(row, !lines.partial && !lines.wrong, QStringLiteral("a partial or wrong line"));
    expect(row, !sawNoData, QStringLiteral("\"No Data present exiting...\" with the records on the scanner"));
    // Count noise without a clear means the operator pressed Esc after the repeated queries, so
    // Stopped is expected; in all other cases Done is.
    expect(row, run.exitStatus == (countNoise && !run.sent(ClearFrame) ? ExitStatus::Stopped : ExitStatus::Done),
           QStringLiteral("expected exit status 0, or 5 after Esc"));
    // Only when the scanner was cleared must all 20 records and the end line be in the file.
    if (run.sent(ClearFrame))
        expect(row, lines.recordsFrom(0, 20) && lines.endLine,
               QStringLiteral("the scanner was cleared without all 20 records in the file"));
    row.verdict = run.sent(ClearFrame)
                      ? QStringLiteral("nothing lost: all 20 records in the file before the clear")
                      : QStringLiteral("nothing lost: the scanner keeps all 20 (no number in the count answer: "
                                       "asked again, as for a scanner away, until Esc)");
    row.print();
}

// Sends 150-byte pieces with the configured gap; a gap of 2000 ms or more is expected to end the
// download by silence.
void inPieces(const FaultOptions &options)
{
    const Records records = makeRecords(20);
    constexpr int Piece = 150;
    DravonRun run;
    const bool ended = run.run({QStringLiteral("--records"), records.file, QStringLiteral("--chunk"),
                                QString::number(Piece), QStringLiteral("--chunk-gap"), QString::number(options.gapMs)},
                               60000);
    const bool overSilence = options.gapMs >= 2000;
    FaultRow row = rowFor(QStringLiteral("download in pieces of %1 bytes, %2 ms apart (%3 records, %4 bytes)")
                              .arg(Piece)
                              .arg(options.gapMs)
                              .arg(records.list.size())
                              .arg(records.stream.size()),
                          run, ended);
    const FileLines lines = readLines(run.outputBytes(), records.list);
    row.content = lines.describe();
    if (overSilence) {
        // The silence counts from when Dravon starts reading, a second after its frame: the first piece waits by
        // then, so the download ends after one or two pieces.
        const auto piecesOnly = [&](int pieces) {
            // Counts the CRs in the first pieces times 150 bytes: with pieces 2, the records that
            // end within the first 300 bytes must be exactly the lines in the file.
            return lines.recordsFrom(0, int(records.stream.left(pieces * Piece).count('\r')));
        };
        expectExit(row, run, ExitStatus::RecordsKept);
        expectOneBox(row, run, KeptText);
        expect(row, piecesOnly(1) || piecesOnly(2), QStringLiteral("expected the whole records of the first pieces"));
        expectKept(row, run);
        row.verdict = QStringLiteral("nothing lost: the silence ends the download, the operator is told, the scanner "
                                     "keeps all %1")
                          .arg(records.list.size());
    } else {
        expectExit(row, run, ExitStatus::Done);
        expect(row, lines.recordsFrom(0, int(records.list.size())) && lines.endLine,
               QStringLiteral("expected all records"));
        row.verdict = QStringLiteral("nothing lost: all records in the file before the clear");
    }
    row.print();
}

// Name-to-function table built once on first call; the lambdas adapt scenarios that need a claim
// kind or option name instead of the options.
const FaultScenarios &scenarios()
{
    using Claim = OtherProgram::Claim;
    static const FaultScenarios table = {
        {QStringLiteral("link-cut"), linkCut},
        {QStringLiteral("full-disk"), fullDisk},
        {QStringLiteral("read-only"), readOnlyOutput},
        {QStringLiteral("flock-at-start"), [](const FaultOptions &) { lockedAtStart(Claim::Flock); }},
        {QStringLiteral("fcntl-at-start"), [](const FaultOptions &) { lockedAtStart(Claim::RecordLock); }},
        {QStringLiteral("flock-mid-run"), [](const FaultOptions &) { lockedMidRun(Claim::Flock); }},
        {QStringLiteral("fcntl-mid-run"), [](const FaultOptions &) { lockedMidRun(Claim::RecordLock); }},
        {QStringLiteral("truncated-mid-run"), truncatedMidRun},
        {QStringLiteral("port-uucp-lock"), [](const FaultOptions &) { portHeld(QStringLiteral("uucp")); }},
        {QStringLiteral("port-flock"), [](const FaultOptions &) { portHeld(QStringLiteral("flock")); }},
        {QStringLiteral("port-stale-lock"), [](const FaultOptions &) { portHeld(QStringLiteral("stale")); }},
        {QStringLiteral("no-cr"), withoutCr},
        {QStringLiteral("noise"), noiseDownload},
        {QStringLiteral("noise-version"),
         [](const FaultOptions &o) { noiseAnswer(o, "--version-text", QStringLiteral("version")); }},
        {QStringLiteral("noise-count"),
         [](const FaultOptions &o) { noiseAnswer(o, "--count-text", QStringLiteral("record-count")); }},
        {QStringLiteral("pieces"), inPieces},
    };
    return table;
}

} // namespace

// Gives outside code this file's scenario table.
const FaultScenarios &dravonScenarios()
{
    return scenarios();
}
