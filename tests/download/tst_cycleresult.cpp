// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "cycleresult.h"
#include "dravonnotices.h"

#include <QDir>
#include <QTest>

#include <csignal>

// Registers these two types with the meta-type system, so the data tables below can hold them in
// columns and QFETCH can read them back.
Q_DECLARE_METATYPE(KeptReason)
Q_DECLARE_METATYPE(StartProblem)

// The end of a run as scripts and whoever reads standard error see it.
class TestCycleResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each *_data slot fills a table, and QTest runs the slot of the same name without the suffix
    // once for each row, reading the columns with QFETCH.
    void exitStatuses_data();
    void exitStatuses();
    void startExitStatuses_data();
    void startExitStatuses();
    void summaryNamesSettingsAndFile_data();
    void summaryNamesSettingsAndFile();
    void summaryLines_data();
    void summaryLines();
    void keptReasons_data();
    void keptReasons();
    void fileFailureWords_data();
    void fileFailureWords();
};

// Maps each way a cycle ends to its exit number. NoData shares 0 with Done, and CannotConnect
// shares 1 with the failed starts in startExitStatuses_data, so a script sees an empty scanner as
// success and an unreachable one as a start that failed.
void TestCycleResult::exitStatuses_data()
{
    QTest::addColumn<CycleEnd>("end");
    QTest::addColumn<int>("status");
    QTest::addRow("done") << CycleEnd::Done << 0;
    QTest::addRow("no data is a finished job") << CycleEnd::NoData << 0;
    QTest::addRow("busy file") << CycleEnd::FileBusy << 2;
    QTest::addRow("records kept") << CycleEnd::RecordsKept << 3;
    QTest::addRow("link lost") << CycleEnd::LinkLost << 4;
    QTest::addRow("Esc") << CycleEnd::Stopped << 5;
    QTest::addRow("SIGTERM or SIGHUP at the session's end") << CycleEnd::SystemStopped << 7;
    QTest::addRow("Bluetooth scanner that waiting cannot reach, as a failed start") << CycleEnd::CannotConnect << 1;
}

void TestCycleResult::exitStatuses()
{
    QFETCH(CycleEnd, end);
    QFETCH(int, status);
    // The numbers are documented for scripts: they never change.
    QCOMPARE(static_cast<int>(exitStatusFor(end)), status);
}

// Every problem that stops the port from being used gives 1. Declining the overwrite gives 6. A
// signal during the start-up gives 7, the same number as CycleEnd::SystemStopped.
void TestCycleResult::startExitStatuses_data()
{
    using Code = StartProblem::Code;
    QTest::addColumn<StartProblem>("problem");
    QTest::addColumn<int>("status");
    QTest::addRow("BAUD rate") << StartProblem{Code::BadSettings} << 1;
    QTest::addRow("port number") << StartProblem{Code::BadPortNumber} << 1;
    QTest::addRow("port cannot be opened") << StartProblem{Code::CannotOpen} << 1;
    QTest::addRow("separator is a connection failure too") << StartProblem{Code::BadSeparator} << 1;
    QTest::addRow("\"No\" to overwriting") << StartProblem{Code::Declined} << 6;
    // The braces fill the code, an empty second member and the signal number. The row shows that
    // SIGHUP leads to the same 7 as SIGTERM does.
    QTest::addRow("signal during the start-up") << StartProblem{Code::SystemStopped, {}, SIGHUP} << 7;
}

void TestCycleResult::startExitStatuses()
{
    QFETCH(StartProblem, problem);
    QFETCH(int, status);
    QCOMPARE(static_cast<int>(exitStatusFor(problem)), status);
}

// location indexes the list of searched files given to RunContext::describe, with -1 meaning none
// was used. Each expected part must appear in the summary of a finished cycle and in the summary
// of a failed start.
void TestCycleResult::summaryNamesSettingsAndFile_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("damagedFirst");
    QTest::addColumn<QStringList>("says");
    // The expected paths are built from the current directory here, so they match the test slot
    // only as long as nothing changes the directory between the two.
    const QString cwd = QDir::currentPath();
    QTest::addRow("file used named by its full path")
        << 0 << false << QStringList{QStringLiteral("settings: %1/kovwiz.cfg").arg(cwd)};
    QTest::addRow("fallback values named")
        << -1 << false << QStringList{QStringLiteral("settings: built-in fallback values")};
    QTest::addRow("damaged file replaced by the fallback silently")
        << -1 << true
        << QStringList{QStringLiteral("settings: built-in fallback values"),
                       QStringLiteral("passed over: %1/kovwiz.cfg (incomplete)").arg(cwd)};
}

void TestCycleResult::summaryNamesSettingsAndFile()
{
    QFETCH(int, location);
    QFETCH(bool, damagedFirst);
    QFETCH(QStringList, says);
    LoadedConfig loaded;
    loaded.location = location;
    if (damagedFirst)
        loaded.passedOver.append({QStringLiteral("kovwiz.cfg"), ConfigProblem::Incomplete, QString()});
    // Only index 0 or -1 is used, so the second location is never the one named. The relative
    // output name is passed in to check that the line resolves it.
    const RunContext context =
        RunContext::describe(loaded, {QStringLiteral("kovwiz.cfg"), QStringLiteral("/etc/zorvalinex/kovwiz.cfg")},
                             QStringLiteral("OUTPUT.TXT"));
    CycleResult result;
    result.end = CycleEnd::Done;
    // The chained assignment sets all three counts to 2. Together with memoryCleared, this gives
    // the plain done line, whose file name is checked against the absolute path.
    result.recordTotal = result.recordsReceived = result.linesWritten = 2;
    result.memoryCleared = true;
    const QString line = summaryLine(result, context);
    // The relative output name is of no use to whoever reads the line elsewhere.
    QVERIFY2(line.contains(QStringLiteral("lines written to %1/OUTPUT.TXT").arg(QDir::currentPath())),
             qPrintable(line));
    for (const QString &part : std::as_const(says))
        QVERIFY2(line.contains(part), qPrintable(line));
    // A start that failed on its port number must still name the settings and the passed-over
    // files, just like a finished cycle.
    const QString early = startEndSummary({StartProblem::Code::BadPortNumber, QStringLiteral("COM1")}, context);
    for (const QString &part : std::as_const(says))
        QVERIFY2(early.contains(part), qPrintable(early));
}

// Whole summary lines, compared exactly. They use a context of fixed absolute paths, so the
// current directory plays no part.
void TestCycleResult::summaryLines_data()
{
    QTest::addColumn<CycleResult>("result");
    QTest::addColumn<QString>("line");
    // Each row starts from 5 on the scanner, 3 received and 2 written, which gives the text "3 of
    // 5 records received, 2 lines written". Only Done sets cleared, so the other lines say
    // "scanner memory kept".
    const auto ended = [](CycleEnd end, bool cleared = false) {
        CycleResult result;
        result.end = end;
        result.recordTotal = 5;
        result.recordsReceived = 3;
        result.linesWritten = 2;
        result.memoryCleared = cleared;
        return result;
    };
    const QString written = QStringLiteral("3 of 5 records received, 2 lines written to /w/OUTPUT.TXT");
    const QString settings = QStringLiteral("settings: /w/kovwiz.cfg");
    CycleResult done = ended(CycleEnd::Done, true);
    // 1.25 seconds is shown with three decimals, as "transfer 1.250 s".
    done.transferSeconds = 1.25;
    QTest::addRow("done with the transfer time")
        << done
        << QStringLiteral("Dravon: done: %1 (transfer 1.250 s); scanner memory cleared; %2").arg(written, settings);
    // The counts are still set on this row, but a NoData line leaves them out and says "nothing
    // written".
    QTest::addRow("no data") << ended(CycleEnd::NoData)
                             << QStringLiteral("Dravon: no data on the scanner; nothing written; %1").arg(settings);
    QTest::addRow("busy file")
        << ended(CycleEnd::FileBusy)
        << QStringLiteral("Dravon: output file /w/OUTPUT.TXT is busy; scanner memory kept; %1").arg(settings);
    CycleResult kept = ended(CycleEnd::RecordsKept);
    // The reasons are listed in the brackets in the order given, separated by "; ". RecordsMissing
    // takes its two numbers as received and total: 3 and 5 give "only 3 of 5 records arrived".
    kept.keptReasons = {{KeptReason::Code::RecordsMissing, 3, 5, {}}, {KeptReason::Code::LastRecordCut}};
    QTest::addRow("records kept with every reason")
        << kept
        << QStringLiteral("Dravon: incomplete: %1; scanner memory kept (only 3 of 5 records arrived; the last record "
                          "was cut off); %2")
               .arg(written, settings);
    CycleResult lost = ended(CycleEnd::LinkLost);
    // The system's words about the link go in brackets after "lost", before the counts.
    lost.linkError = QStringLiteral("the link was closed by the other side");
    QTest::addRow("link lost with the system's words")
        << lost
        << QStringLiteral("Dravon: link to the scanner lost (the link was closed by the other side): %1; scanner "
                          "memory kept; %2")
               .arg(written, settings);
    QTest::addRow("Esc")
        << ended(CycleEnd::Stopped)
        << QStringLiteral("Dravon: stopped by the operator: %1; scanner memory kept; %2").arg(written, settings);
    CycleResult term = ended(CycleEnd::SystemStopped);
    // The signal is named by its name, and "by the system" keeps it apart from the operator's Esc.
    term.stopSignal = SIGTERM;
    QTest::addRow("SIGTERM is not taken for the operator")
        << term
        << QStringLiteral("Dravon: stopped by the system (SIGTERM): %1; scanner memory kept; %2")
               .arg(written, settings);
    CycleResult unreachable = ended(CycleEnd::CannotConnect);
    // The CannotConnect line drops the counts and the memory clause. It starts with "nothing
    // downloaded:" followed by the error, the same way a failed start is worded on the check after
    // each row.
    unreachable.linkError = QStringLiteral("00:11:22:33:44:55: org.bluez.Error.NotReady: Resource Not Ready");
    QTest::addRow("unreachable while waiting says why, as a failed start does")
        << unreachable
        << QStringLiteral("Dravon: nothing downloaded: 00:11:22:33:44:55: org.bluez.Error.NotReady: Resource Not "
                          "Ready; %1")
               .arg(settings);
    // This row copies the SIGTERM result, so only the signal differs and only its name changes in
    // the line.
    CycleResult hangUp = term;
    hangUp.stopSignal = SIGHUP;
    QTest::addRow("SIGHUP named as such")
        << hangUp
        << QStringLiteral("Dravon: stopped by the system (SIGHUP): %1; scanner memory kept; %2").arg(written, settings);
}

void TestCycleResult::summaryLines()
{
    QFETCH(CycleResult, result);
    QFETCH(QString, line);
    RunContext context;
    context.configuration = QStringLiteral("/w/kovwiz.cfg");
    context.outputPath = QStringLiteral("/w/OUTPUT.TXT");
    QCOMPARE(summaryLine(result, context), line);
    // This is checked in every row: a signal during the start-up says "nothing downloaded" and
    // still names the settings.
    QCOMPARE(startEndSummary({StartProblem::Code::SystemStopped, {}, SIGTERM}, context),
             QStringLiteral("Dravon: nothing downloaded: stopped by the system (SIGTERM); settings: /w/kovwiz.cfg"));
}

// A KeptReason holds a code, two numbers whose meaning depends on the code, and the system's
// words. When there are words, they are added in brackets.
void TestCycleResult::keptReasons_data()
{
    using Code = KeptReason::Code;
    QTest::addColumn<KeptReason>("reason");
    QTest::addColumn<QString>("text");
    const QString full = QStringLiteral("No space left on device");
    QTest::addRow("file not created") << KeptReason{Code::FileNotCreated, 0, 0, full}
                                      << QStringLiteral("the output file could not be created (%1)").arg(full);
    // With no system's words, the sentence ends without brackets.
    QTest::addRow("file not finished, without the system's words, leaves no empty brackets")
        << KeptReason{Code::FileNotFinished} << QStringLiteral("the end of the output file could not be written");
    QTest::addRow("no download mode") << KeptReason{Code::NoDownloadMode}
                                      << QStringLiteral("no download mode is set (Use Quantity is neither 0 nor 1)");
    QTest::addRow("not synced") << KeptReason{Code::NotSynced, 0, 0, full}
                                << QStringLiteral("the output file could not be saved to disk (%1)").arg(full);
    QTest::addRow("backup not saved") << KeptReason{Code::BackupNotSaved, 0, 0,
                                                    QStringLiteral("no folder for the copies")}
                                      << QStringLiteral("the raw backup could not be saved (no folder for the copies)");
    QTest::addRow("records missing") << KeptReason{Code::RecordsMissing, 2, 5, {}}
                                     << QStringLiteral("only 2 of 5 records arrived");
    QTest::addRow("last record cut") << KeptReason{Code::LastRecordCut}
                                     << QStringLiteral("the last record was cut off");
    // The second number is a size, in KiB for OverlongRecords and in MiB for RawOverflow. With
    // OverlongRecords the first number counts the records that were cut.
    QTest::addRow("overlong records") << KeptReason{Code::OverlongRecords, 3, 64, {}}
                                      << QStringLiteral("3 records longer than 64 KiB were cut off");
    QTest::addRow("raw overflow")
        << KeptReason{Code::RawOverflow, 0, 64, {}}
        << QStringLiteral("the download ran past 64 MiB, more than a scanner holds, and was not read to its end");
    // LinesLost uses only the first number, as the count of lines, and the second stays 0.
    QTest::addRow("lines lost") << KeptReason{Code::LinesLost, 2, 0, full}
                                << QStringLiteral("2 lines could not be written to the file (%1)").arg(full);
    // These words are the ones sizeDiffers(3, 9) produces in fileFailureWords_data, so the two
    // texts join up in the kept box.
    QTest::addRow("file changed")
        << KeptReason{Code::FileChanged, 0, 0, QStringLiteral("it holds 3 bytes where this run left 9")}
        << QStringLiteral("another program changed the output file during the download (it holds 3 bytes where this "
                          "run left 9)");
}

void TestCycleResult::keptReasons()
{
    QFETCH(KeptReason, reason);
    QFETCH(QString, text);
    QCOMPARE(DravonNotices::keptReason(reason), text);
}

// The words are built while the table is filled, and the test slot only compares them. A row mixes
// functions that take arguments with constants such as ContentDiffers.
void TestCycleResult::fileFailureWords_data()
{
    using namespace DravonNotices;
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("expected");
    QTest::addRow("named pipe") << notARegularFile(NotAFile::NamedPipe)
                                << QStringLiteral("it is a named pipe (FIFO), not a regular file");
    QTest::addRow("device") << notARegularFile(NotAFile::Device)
                            << QStringLiteral("it is a device, not a regular file");
    QTest::addRow("folder") << notARegularFile(NotAFile::Folder)
                            << QStringLiteral("it is a folder, not a regular file");
    QTest::addRow("anything else") << notARegularFile(NotAFile::Other) << QStringLiteral("it is not a regular file");
    QTest::addRow("unreadable") << cannotReadBack(QStringLiteral("Permission denied"))
                                << QStringLiteral("it cannot be read back: Permission denied");
    QTest::addRow("size") << sizeDiffers(3, 9) << QStringLiteral("it holds 3 bytes where this run left 9");
    QTest::addRow("content") << ContentDiffers << QStringLiteral("what was read back differs from what was written");
    QTest::addRow("no backup folder") << NoBackupFolder << QStringLiteral("no folder for the copies");
    QTest::addRow("backup folder not made")
        << backupFolderNotMade(QStringLiteral("/r")) << QStringLiteral("the folder /r cannot be made");
    QTest::addRow("no free backup name") << noFreeBackupName(QStringLiteral("/r"))
                                         << QStringLiteral("no free name in /r");
    QTest::addRow("backup folder not synced")
        << backupFolderNotSynced(QStringLiteral("/r"), QStringLiteral("Input/output error"))
        << QStringLiteral("the folder /r could not be saved to disk: Input/output error");
}

void TestCycleResult::fileFailureWords()
{
    QFETCH(QString, words);
    QFETCH(QString, expected);
    QCOMPARE(words, expected);
}

// This runs under a QCoreApplication with no widgets. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCycleResult)
#include "tst_cycleresult.moc"
