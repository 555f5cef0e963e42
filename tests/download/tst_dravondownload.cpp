// SPDX-License-Identifier: GPL-3.0-or-later

#include "dravonrun.h"
#include "mainwindow.h"
#include "shorttiming.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

// Whole runs that end well: the records reach the file and the scanner is erased only then.
class TestDravonDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plainDownloadWritesTheFileThenClears();
    void quantityDownloadGroupsQuantities();
    void noDataLeavesEverythingAlone_data();
    void noDataLeavesEverythingAlone();
    void keepMemoryWhenNotAskedToClear();
    void lineFeedsStayAndNulsGo();
    void appendModeKeepsOldContent();
};

void TestDravonDownload::plainDownloadWritesTheFileThenClears()
{
    // shortTiming() supplies the waits for this run; only the late-answer row in the faults tests
    // swaps in CycleTiming{} for the program's own timing.
    DravonRun run(shortTiming());
    run.config.FileHeaderMode = "2";
    run.config.FileHeaderText = "BEGIN";
    run.config.FileTerminatorMode = "1";
    run.config.FileTerminatorText = "26";
    int barMaximum = -1, barValue = -1;
    QString record, total;
    // The callback can run many times during a run, and each call overwrites these variables, so
    // the comparisons below check what the window showed at the last call.
    run.watch = [&](MainWindow &window) {
        total = window.findChild<QLabel *>(QStringLiteral("Label4"))->text();
        const auto *bar = window.findChild<QProgressBar *>(QStringLiteral("PB1"));
        barMaximum = bar->maximum();
        barValue = bar->value();
        record = window.findChild<QLabel *>(QStringLiteral("Label5"))->text();
    };
    // The count is read from the answer's 14th character on, blanks trimmed.
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("12345;3"), QStringLiteral("--record"),
                     QStringLiteral("67890;1"), QStringLiteral("--count-text"), QStringLiteral("Stored recs:  2 ")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    // Counting from 1, the 14th character of "Stored recs:  2 " is the blank before the 2, so the
    // text taken is " 2 ", which trims to "2".
    QCOMPARE(total, QStringLiteral("2"));
    // The whole list is compared, so an extra, missing or reordered step fails the test.
    QCOMPARE(run.seenFunctions,
             (QStringList{QStringLiteral("Waiting..."), QStringLiteral("Checking Model and Data..."),
                          QStringLiteral("Downloading please wait..."), QStringLiteral("Clearing memory..."),
                          QStringLiteral("Done...   Quit...")}));
    // Traced: the header text "BEGIN" is its own line, each ';' in a record becomes '|' with one
    // more '|' at the end, the terminator text "26" arrives as the single byte 26 on its own line,
    // and "<EOT>" ends the file.
    QCOMPARE(run.outputBytes(), QByteArray("BEGIN\r\n12345|3|\r\n67890|1|\r\n\x1a\r\n<EOT>\r\n"));
    // The frames are compared in order, so "BA 05 18" must come last, after every line is in the
    // file; the other tests tie that frame to clearing memory.
    QCOMPARE(run.frames, (QStringList{QStringLiteral("BA 05 39"), QStringLiteral("BA 05 17"),
                                      QStringLiteral("BA 05 16"), QStringLiteral("BA 05 18")}));
    QVERIFY(run.messages.isEmpty());
    // The bar's maximum is the announced count, 2, and it reaches 2, one step for each record
    // received.
    QCOMPARE(barMaximum, 2);
    QCOMPARE(barValue, 2);
    // The record label shows the last record as it arrived, with its ';' not yet turned into '|'.
    QCOMPARE(record, QStringLiteral("67890;1"));
    // The caption names the file by its bare name, while the summary below uses the full path.
    QVERIFY(run.seenCaptions.contains(QStringLiteral("Downloading on File: OUTPUT.TXT")));
    // The summary for standard error names the settings used and the file by its full path.
    QVERIFY2(run.summary.startsWith(QStringLiteral("Dravon: done: 2 of 2 records received, 2 lines written to ") +
                                    run.outputPath()),
             qPrintable(run.summary));
    QVERIFY2(
        run.summary.endsWith(QStringLiteral("; scanner memory cleared; settings: %1/kovwiz.cfg").arg(run.workDir())),
        qPrintable(run.summary));
    // The desktop user, whose window closed by itself, learns the same.
    QCOMPARE(run.notice.summary, QStringLiteral("Download done"));
    QVERIFY2(run.notice.body.startsWith(QStringLiteral("2 records written to %1.").arg(run.outputPath())),
             qPrintable(run.notice.body));
    // The raw copy is on disk before the scanner is erased.
    const QStringList copies = QDir(run.backupDir()).entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QFile raw(run.backupDir() + QLatin1Char('/') + copies.first());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The raw copy is the scanner's bytes unchanged: each record ends in CR, ';' stays, and it has
    // no header, terminator or "<EOT>".
    QCOMPARE(raw.readAll(), QByteArray("12345;3\r67890;1\r"));
}

void TestDravonDownload::quantityDownloadGroupsQuantities()
{
    DravonRun run(shortTiming());
    // With quantities on, the digits of each "~n|" record are joined onto the record before them:
    // "~4|" and then "~2|" give "123|42|". "456" has no quantity record after it, so it gets 1.
    run.config.UseQuantity = "1";
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("123"), QStringLiteral("--record"),
                     QStringLiteral("~4|"), QStringLiteral("--record"), QStringLiteral("~2|"),
                     QStringLiteral("--record"), QStringLiteral("456")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    QCOMPARE(run.outputBytes(), QByteArray("123|42|\r\n456|1|\r\n<EOT>\r\n"));
    // Grouping counts as a complete download, so memory is still cleared.
    QVERIFY(run.sent("BA 05 18"));
}

void TestDravonDownload::noDataLeavesEverythingAlone_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("total");
    // With no options the scanner holds no records, and the total label shows "0".
    QTest::addRow("empty scanner") << QStringList() << QStringLiteral("0");
    // A 0 among blanks and text is still a count: only an answer without a number is no answer.
    QTest::addRow("zero count with text behind it not taken for no answer")
        << QStringList{QStringLiteral("--count-text"), QStringLiteral("Stored recs:   0 recs")}
        << QStringLiteral("0 recs");
}

// Neither row may create the file, and neither may send the frames that start the download or
// clear memory.
void TestDravonDownload::noDataLeavesEverythingAlone()
{
    QFETCH(QStringList, options);
    QFETCH(QString, total);
    DravonRun run(shortTiming());
    // "unset" shows whether the watch ever read the label; the row values never equal it.
    QString function, shownTotal = QStringLiteral("unset");
    run.watch = [&](MainWindow &window) {
        function = DravonRun::functionText(window);
        shownTotal = window.findChild<QLabel *>(QStringLiteral("Label4"))->text();
    };
    QVERIFY(run.run(options));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    QCOMPARE(function, QStringLiteral("No Data present exiting..."));
    // Second row: from the 14th character, "Stored recs:   0 recs" gives "  0 recs", which trims
    // to "0 recs".
    QCOMPARE(shownTotal, total);
    QVERIFY(!run.outputExists());
    QVERIFY(!run.sent("BA 05 16"));
    QVERIFY(!run.sent("BA 05 18"));
}

void TestDravonDownload::keepMemoryWhenNotAskedToClear()
{
    DravonRun run(shortTiming());
    // With clearing off, the run still ends Done with no message; only the clear frame is left
    // out.
    run.config.ClearMemoryOnExit = "0";
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    // Without header or terminator settings, the file holds only the record lines and "<EOT>".
    QCOMPARE(run.outputBytes(), QByteArray("A1|\r\n<EOT>\r\n"));
    QVERIFY(!run.sent("BA 05 18"));
    QVERIFY(run.messages.isEmpty());
}

void TestDravonDownload::lineFeedsStayAndNulsGo()
{
    DravonRun run(shortTiming());
    // "A1" NUL-split and ended by CR LF: the LF opens the next record, and the last LF is no cut-off record.
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QStringLiteral("B2"),
                     QStringLiteral("--nul"), QStringLiteral("--crlf")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    // The NUL is dropped, but the LF after A1's CR stays at the head of B2's line, which is why
    // the file has the blank "\n".
    QCOMPARE(run.outputBytes(), QByteArray("A1|\r\n\nB2|\r\n<EOT>\r\n"));
    QVERIFY(run.sent("BA 05 18"));
}

void TestDravonDownload::appendModeKeepsOldContent()
{
    DravonRun run(shortTiming());
    // A header is set here, yet the expected bytes have no "BEGIN": when the run appends to a file
    // that already exists, no header is written.
    run.config.ExistingFileAction = ExistingFileCode::Append;
    run.config.FileHeaderMode = "2";
    run.config.FileHeaderText = "BEGIN";
    // The old file is written where the run will write OUTPUT.TXT before the run starts, so the
    // program finds it already there.
    QFile old(run.workDir() + QStringLiteral("/OUTPUT.TXT"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("OLD\r\n");
    old.close();
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    QCOMPARE(run.outputBytes(), QByteArray("OLD\r\nA1|\r\n<EOT>\r\n"));
}

// QTEST_MAIN builds the application object the window needs and runs each private slot in turn;
// the .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDravonDownload)
#include "tst_dravondownload.moc"
