// SPDX-License-Identifier: GPL-3.0-or-later

#include "dravonrun.h"
#include "mainwindow.h"
#include "shorttiming.h"
#include "testfiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Runs where something goes wrong: the scanner's memory, the only other copy of the scans, must stay.
class TestDravonFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memoryKeptWhenTheDownloadFallsShort_data();
    void memoryKeptWhenTheDownloadFallsShort();
    void lostLinkEndsInOrder_data();
    void lostLinkEndsInOrder();
    void unansweredCountIsNotNoData_data();
    void unansweredCountIsNotNoData();
    void busyFileAtStartStopsBeforeDownloading_data();
    void busyFileAtStartStopsBeforeDownloading();
    void fileLockedDuringTheDownloadKeepsTheMemory();
    void namedPipeAsOutputFileFreezesTheWindow();
    void escDuringTheDownloadKeepsWholeLines();
};

// Each row gives the simulator options, the OutputFile and UseQuantity settings, the exact file
// bytes, a reason the message and notice must contain, and a part of the detail text.
void TestDravonFaults::memoryKeptWhenTheDownloadFallsShort_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("outputFile");
    QTest::addColumn<QByteArray>("useQuantity");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("inFile");
    // Both records are complete, so any shortfall in a row comes from the count, the cut-off, the
    // folder or the mode.
    const QStringList two{QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"),
                          QStringLiteral("B2")};
    // Both records and "<EOT>" reach the file, yet the count of 5 alone is enough to keep the
    // memory.
    QTest::addRow("fewer records than announced")
        << (two + QStringList{QStringLiteral("--count"), QStringLiteral("5")}) << QByteArray("OUTPUT.TXT")
        << QByteArray("0") << QByteArray("A1|\r\nB2|\r\n<EOT>\r\n") << QStringLiteral("only 2 of 5 records arrived")
        << QStringLiteral("2 of 5 announced records reached the file.");
    // B2 has no CR, so only A1 is written; with a count of 1 the detail reads "1 of 1", and the
    // cut-off record alone is the reason.
    QTest::addRow("last record cut off by the silence")
        << (two + QStringList{QStringLiteral("--unterminated-last"), QStringLiteral("--count"), QStringLiteral("1")})
        << QByteArray("OUTPUT.TXT") << QByteArray("0") << QByteArray("A1|\r\n<EOT>\r\n")
        << QStringLiteral("the last record was cut off") << QStringLiteral("1 of 1 announced");
    // The folder "gone" does not exist, so the file is never created, no bytes are expected, and
    // the system's ENOENT text follows in the detail.
    QTest::addRow("output folder missing") << two << QByteArray("gone/OUTPUT.TXT") << QByteArray("0") << QByteArray()
                                           << QStringLiteral("2 lines could not be written to the file")
                                           << QStringLiteral("0 of 2 announced records reached the file.\n"
                                                             "System error: No such file or directory");
    // With UseQuantity empty, no record line is written; only "<EOT>" reaches the file, and the
    // detail reads "0 of 2".
    QTest::addRow("no download mode") << two << QByteArray("OUTPUT.TXT") << QByteArray("") << QByteArray("<EOT>\r\n")
                                      << QStringLiteral("no download mode is set")
                                      << QStringLiteral("0 of 2 announced");
}

void TestDravonFaults::memoryKeptWhenTheDownloadFallsShort()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, outputFile);
    QFETCH(QByteArray, useQuantity);
    QFETCH(QByteArray, expected);
    QFETCH(QString, reason);
    QFETCH(QString, inFile);
    DravonRun run(shortTiming());
    run.config.OutputFile = outputFile;
    run.config.UseQuantity = useQuantity;
    QVERIFY(run.run(options));
    // Every row ends in RecordsKept, even the first one, whose file holds every received record
    // and "<EOT>".
    QCOMPARE(run.exitStatus, ExitStatus::RecordsKept);
    QVERIFY(!run.sent("BA 05 18"));
    QCOMPARE(run.outputBytes(), expected);
    QCOMPARE(run.messages.size(), 1);
    // The title is compared exactly: this message uses "Vantorel", while the busy-file message
    // uses "VANTOREL".
    QCOMPARE(run.messages.first().title, QStringLiteral("Vantorel"));
    QVERIFY2(run.messageText().contains(QStringLiteral("kept on the scanner")), qPrintable(run.messageText()));
    QVERIFY2(run.messageText().contains(reason), qPrintable(run.messageText()));
    // The file by its full path and how much of the download reached it.
    QVERIFY2(run.messageDetail().startsWith(QStringLiteral("Output file: ") + run.outputPath() + u'\n'),
             qPrintable(run.messageDetail()));
    QVERIFY2(run.messageDetail().contains(inFile), qPrintable(run.messageDetail()));
    // Unlike a successful run, which leaves one raw copy, these runs leave the backup folder
    // empty.
    QVERIFY(QDir(run.backupDir()).isEmpty());
    QCOMPARE(run.notice.urgency, EndNotice::Urgency::Critical);
    // The notice repeats the same reason for a user who may not see the message box.
    QVERIFY2(run.notice.body.contains(reason), qPrintable(run.notice.body));
}

void TestDravonFaults::lostLinkEndsInOrder_data()
{
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("inFile");
    // The link drops after A1 whole, so A1's line is the only one, and 1 of the 3 records reached
    // the file.
    QTest::addRow("cut after a whole record loses it")
        << QStringLiteral("--cut-after") << QStringLiteral("1") << QByteArray("A1|\r\n") << QStringLiteral("1 of 3");
    // "A1" CR "B", then the link goes: "B" must not reach the file as a line of its own.
    QTest::addRow("cut inside a record leaves a partial line")
        << QStringLiteral("--cut-after-bytes") << QStringLiteral("4") << QByteArray("A1|\r\n")
        << QStringLiteral("1 of 3");
}

void TestDravonFaults::lostLinkEndsInOrder()
{
    QFETCH(QString, cut);
    QFETCH(QString, at);
    QFETCH(QByteArray, file);
    QFETCH(QString, inFile);
    DravonRun run(shortTiming());
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QStringLiteral("B2"),
                     QStringLiteral("--record"), QStringLiteral("C3"), cut, at}));
    // The file is still compared byte for byte: no "<EOT>" line is added after a lost link.
    QCOMPARE(run.exitStatus, ExitStatus::LinkLost);
    // The lines written before the link went stay; the file is not finished as if complete.
    QCOMPARE(run.outputBytes(), file);
    QVERIFY(!run.sent("BA 05 18"));
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messageText().contains(QStringLiteral("connection to the scanner was lost")),
             qPrintable(run.messageText()));
    // Only the start of the system error line is checked; the operating system supplies the text
    // after it.
    QVERIFY2(
        run.messageDetail().contains(inFile + QStringLiteral(" announced records reached the file.\nSystem error: ")),
        qPrintable(run.messageDetail()));
    QCOMPARE(run.notice.summary, QStringLiteral("Connection to the scanner lost"));
    QCOMPARE(run.notice.urgency, EndNotice::Urgency::Critical);
    // The notice names the file by its full path, where the message detail says "the file".
    QVERIFY2(run.notice.body.contains(QStringLiteral("%1 announced records reached %2.").arg(inFile, run.outputPath())),
             qPrintable(run.notice.body));
}

void TestDravonFaults::unansweredCountIsNotNoData_data()
{
    QTest::addColumn<QStringList>("options");
    // ownTiming selects whether the row runs with the program's default CycleTiming instead of the
    // short one.
    QTest::addColumn<bool>(
        "ownTiming"); // the program's own pauses and answer wait, which the replies are timed against
    const QStringList records{QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"),
                              QStringLiteral("B2")};
    QTest::addRow("count query unanswered") << (QStringList{QStringLiteral("--no-count-reply")} + records) << false;
    // "Stored: 2" is 9 characters long, shorter than the 13 that come before the count, so it
    // holds no count.
    QTest::addRow("count answer shorter than its text part")
        << (QStringList{QStringLiteral("--count-text"), QStringLiteral("Stored: 2")} + records) << false;
    // From the 14th character, "Stored recs: none" gives "none", which has no number in it.
    QTest::addRow("count answer without a number")
        << (QStringList{QStringLiteral("--count-text"), QStringLiteral("Stored recs: none")} + records) << false;
    // Each reply comes after the next query went out: the late version answer arrives as the count answer.
    QTest::addRow("late version answer read as the count")
        << (QStringList{QStringLiteral("--delay"), QStringLiteral("2500")} + records) << true;
}

void TestDravonFaults::unansweredCountIsNotNoData()
{
    QFETCH(QStringList, options);
    QFETCH(bool, ownTiming);
    DravonRun run(shortTiming());
    // This row needs the program's real waits, so the short timing is replaced with the defaults.
    if (ownTiming)
        run.timing = CycleTiming{};
    // Esc once the scanner was asked for its count twice: the program never gives up by itself.
    bool sawNoData = false;
    run.watch = [&](MainWindow &window) {
        // The || keeps the flag set once the no-data text has shown at any call, even if the text
        // changes later.
        sawNoData = sawNoData || DravonRun::functionText(window) == QLatin1String("No Data present exiting...");
        // frameCount reads the simulator while the run is going on, where run.frames is read only
        // after it; from then on Esc is pressed at every watch call.
        if (run.simulator().frameCount(QStringLiteral("BA 05 17")) >= 2)
            QTest::keyClick(&window, Qt::Key_Escape);
    };
    QVERIFY(run.run(options));
    QVERIFY(!sawNoData);
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
    QVERIFY(run.frames.count(QStringLiteral("BA 05 17")) >= 2);
    // The run must show the off-line state, so an unanswered count is treated like a missing
    // scanner, not an empty one.
    QVERIFY(run.sawOffLine);
    QVERIFY(!run.sent("BA 05 16"));
    QVERIFY(!run.sent("BA 05 18"));
    QVERIFY(!run.outputExists());
}

void TestDravonFaults::busyFileAtStartStopsBeforeDownloading_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("systemError");
    QTest::addRow("record lock of another program ignored") << false << QString();
    // No right to write reads as busy too; only the system's words tell the operator which it is.
    QTest::addRow("read-only file reported without its reason")
        << true << QString::fromLocal8Bit(std::strerror(EACCES));
}

void TestDravonFaults::busyFileAtStartStopsBeforeDownloading()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, systemError);
    // root ignores permission bits, so the read-only row cannot fail to open and is skipped.
    if (readOnly && ::geteuid() == 0)
        QSKIP("root writes files without write permission");
    DravonRun run(shortTiming());
    const QString path = run.workDir() + QStringLiteral("/OUTPUT.TXT");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("OLD\r\n");
    old.close();
    int fd = -1;
    if (readOnly) {
        QVERIFY(old.setPermissions(QFile::ReadOwner));
    } else {
        // Another program holds the file with a write lock.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        // Zeroing the struct sets l_start and l_len to 0, which locks from the start of the file
        // to its end, whatever its length.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // F_OFD_SETLK does not wait: a result of 0 means the lock is held before the run starts.
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    }
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    // The lock is released only after the run, so it is held for the whole run.
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(run.exitStatus, ExitStatus::FileBusy);
    QCOMPARE(run.messages.size(), 1);
    // The detail is compared exactly: the lock row has no system error line, and the read-only row
    // adds strerror(EACCES).
    QString detail = QStringLiteral("Output file: ") + run.outputPath();
    if (!systemError.isEmpty())
        detail += QStringLiteral("\nSystem error: ") + systemError;
    QCOMPARE(run.messageDetail(), detail);
    QCOMPARE(run.messages.first().title, QStringLiteral("VANTOREL"));
    QCOMPARE(run.messageText(), QStringLiteral("File is busy !! please close the other application and retry."));
    // The old content is untouched, and the download frame never went out.
    QCOMPARE(run.outputBytes(), QByteArray("OLD\r\n"));
    QVERIFY(!run.sent("BA 05 16"));
    QVERIFY(!run.sent("BA 05 18"));
}

void TestDravonFaults::fileLockedDuringTheDownloadKeepsTheMemory()
{
    DravonRun run(shortTiming());
    int fd = -1;
    // Another program locks the file once the first lines are in; record lines still go in, the end finds the lock.
    run.watch = [&](MainWindow &) {
        // The fd < 0 test takes the lock only once; three newlines mean the first lines are
        // already in the file.
        if (fd < 0 && run.outputBytes().count('\n') >= 3) {
            fd = ::open(QFile::encodeName(run.outputPath()).constData(), O_RDWR);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        }
    };
    // 300 generated records arrive in 200-byte chunks 20 ms apart, so the run is still going when
    // the lock is taken.
    QVERIFY(run.run({QStringLiteral("--generate"), QStringLiteral("300"), QStringLiteral("--chunk"),
                     QStringLiteral("200"), QStringLiteral("--chunk-gap"), QStringLiteral("20")}));
    ::close(fd);
    // This check fails if the trigger of three lines was never reached, so no lock was ever taken.
    QVERIFY(fd >= 0);
    QCOMPARE(run.exitStatus, ExitStatus::FileBusy);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messageText(), QStringLiteral("File is busy !! please close the other application and retry."));
    QVERIFY(!run.sent("BA 05 18"));
    // Every record's line stays; the end line was refused.
    QCOMPARE(run.outputBytes().count("|\r\n"), 300);
    QVERIFY(!run.outputBytes().contains("<EOT>"));
}

void TestDravonFaults::namedPipeAsOutputFileFreezesTheWindow()
{
    DravonRun run(shortTiming());
    // The pipe takes the place of the output file at its full path, before the run opens it.
    QVERIFY(TestFiles::makeFifo(run.outputPath()));
    // Frees the program from a wait on the pipe after a while, so that the fault fails the test instead of hanging it.
    const FifoRescue rescue(run.outputPath(), FifoRescue::End::Reader, 8000);
    QVERIFY(
        run.run({QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QStringLiteral("B2")}));
    // A pipe at the output path ends like any other shortfall: the memory is kept, and one message
    // tells why.
    QCOMPARE(run.exitStatus, ExitStatus::RecordsKept);
    QVERIFY(!run.sent("BA 05 18"));
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messageText().contains(QStringLiteral("the output file could not be created (it is a named pipe")),
             qPrintable(run.messageText()));
}

void TestDravonFaults::escDuringTheDownloadKeepsWholeLines()
{
    DravonRun run(shortTiming());
    // A slow stream, so that Esc lands in the middle of it.
    run.watch = [&run](MainWindow &window) {
        // Esc is pressed only while the download is under way and once three lines are in, so it
        // falls in the middle of the stream.
        if (DravonRun::functionText(window) == QLatin1String("Downloading please wait...") &&
            run.outputBytes().count('\n') >= 3)
            QTest::keyClick(&window, Qt::Key_Escape);
    };
    // Chunks of 40 bytes 20 ms apart make the 300 records slow enough for Esc to arrive before the
    // last one.
    QVERIFY(run.run({QStringLiteral("--generate"), QStringLiteral("300"), QStringLiteral("--chunk"),
                     QStringLiteral("40"), QStringLiteral("--chunk-gap"), QStringLiteral("20")}));
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
    QVERIFY(!run.sent("BA 05 18"));
    const QByteArray file = run.outputBytes();
    // Ending in CR LF shows that no partial line was left when the download stopped.
    QVERIFY2(file.endsWith("\r\n"), file.right(40).constData());
    QList<QByteArray> lines = file.split('\n');
    // The final LF leaves an empty element after the split, so it is removed before the lines are
    // counted.
    lines.removeLast();
    QVERIFY(lines.size() >= 3);
    // Fewer than 300 lines shows the Esc cut the stream short instead of arriving after it ended.
    QVERIFY(lines.size() < 300);
    // Every line is a whole record's line; the file is not finished as if complete.
    static const QRegularExpression whole(QStringLiteral("^8001234\\d{6}[A-Z]{2,12}\\|\r$"));
    for (const QByteArray &line : std::as_const(lines))
        QVERIFY2(whole.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // Stopping with Esc shows no message box, unlike the fault runs above.
    QCOMPARE(run.messages.size(), 0);
}

QTEST_MAIN(TestDravonFaults)
#include "tst_dravonfaults.moc"
