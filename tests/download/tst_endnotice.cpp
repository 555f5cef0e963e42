// SPDX-License-Identifier: GPL-3.0-or-later

#include "endnotice.h"

#include <QTest>

#include <csignal>

// Needed so the enum and StartProblem can serve as QTest data columns.
Q_DECLARE_METATYPE(EndNotice::Urgency)
Q_DECLARE_METATYPE(StartProblem)

namespace {

// Every expected body embeds this path through arg(), as RunContext hands it to endNotice.
const QString File = QStringLiteral("/home/op/OUTPUT.TXT");

// Received and in-file counts are set to the same number; the line count is separate, since
// records can be joined into fewer lines. Memory counts as kept unless cleared is passed.
CycleResult ended(CycleEnd end, int total, int inFile, int lines, bool cleared = false)
{
    CycleResult result;
    result.end = end;
    result.recordTotal = total;
    result.recordsReceived = result.recordsInFile = inFile;
    result.linesWritten = lines;
    result.memoryCleared = cleared;
    return result;
}

} // namespace

// What the desktop tells a user whose Dravon closed its window by itself.
class TestEndNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cycleEnds_data();
    void cycleEnds();
    void startEnds_data();
    void startEnds();
};

// An empty summary means no notification at all. Only records kept and link lost are critical;
// every other end is normal.
void TestEndNotice::cycleEnds_data()
{
    QTest::addColumn<CycleResult>("result");
    QTest::addColumn<QString>("summary"); // empty: no notification
    QTest::addColumn<QString>("body");
    QTest::addColumn<EndNotice::Urgency>("urgency");

    const auto normal = EndNotice::Urgency::Normal;
    const auto critical = EndNotice::Urgency::Critical;
    QTest::addRow("done names the records and the file")
        << ended(CycleEnd::Done, 5, 5, 5, true) << QStringLiteral("Download done")
        << QStringLiteral("5 records written to %1.\nThe scanner's memory was cleared.").arg(File) << normal;
    // When lines differ from records, the body adds "as N lines"; with equal counts, as in the row
    // above, it does not.
    QTest::addRow("quantity records joined to their code's lines are not taken for lines")
        << ended(CycleEnd::Done, 7, 7, 4, true) << QStringLiteral("Download done")
        << QStringLiteral("7 records written to %1 as 4 lines.\nThe scanner's memory was cleared.").arg(File) << normal;
    // A Done end whose memory was not cleared says it was kept, and that kovwiz.cfg asked for it.
    QTest::addRow("memory kept on request is not passed off as cleared")
        << ended(CycleEnd::Done, 2, 2, 2) << QStringLiteral("Download done")
        << QStringLiteral("2 records written to %1.\nThe scanner's memory was kept: kovwiz.cfg says not to clear it.")
               .arg(File)
        << normal;
    QTest::addRow("no data says nothing was written")
        << ended(CycleEnd::NoData, 0, 0, 0) << QStringLiteral("No data on the scanner")
        << QStringLiteral("The scanner holds no records. Nothing was written to %1.").arg(File) << normal;

    // Each reason adds one clause, joined by "; " in list order: RecordsMissing with 3 and 5 reads
    // "only 3 of 5 records arrived", LastRecordCut "the last record was cut off". The count line
    // then takes recordsInFile 3 and recordTotal 5.
    CycleResult kept = ended(CycleEnd::RecordsKept, 5, 3, 3);
    kept.keptReasons = {{KeptReason::Code::RecordsMissing, 3, 5, {}}, {KeptReason::Code::LastRecordCut}};
    QTest::addRow("records kept says why, how much reached the file, and is critical")
        << kept << QStringLiteral("Download incomplete: records kept on the scanner")
        << QStringLiteral("The scanner's memory was not cleared: only 3 of 5 records arrived; the last record was cut "
                          "off.\n3 of 5 announced records reached %1.\nCheck the output file and download again.")
               .arg(File)
        << critical;

    // The system's words go in brackets after the first sentence; the count line takes 1200 in
    // file against 5000 announced.
    CycleResult lost = ended(CycleEnd::LinkLost, 5000, 1200, 1200);
    lost.linkError = QStringLiteral("the link was closed by the other side");
    QTest::addRow("link lost names the system's words and is critical")
        << lost << QStringLiteral("Connection to the scanner lost")
        << QStringLiteral("The records were kept on the scanner (the link was closed by the other side). 1200 of 5000 "
                          "announced records reached %1.\nDownload again once the scanner is back.")
               .arg(File)
        << critical;
    // With no linkError the sentence ends straight after "scanner", with no empty brackets.
    QTest::addRow("link lost without the system's words leaves no empty brackets")
        << ended(CycleEnd::LinkLost, 5, 0, 0) << QStringLiteral("Connection to the scanner lost")
        << QStringLiteral("The records were kept on the scanner. 0 of 5 announced records reached %1.\nDownload again "
                          "once the scanner is back.")
               .arg(File)
        << critical;
    QTest::addRow("busy file names the file")
        << ended(CycleEnd::FileBusy, 5, 0, 0) << QStringLiteral("Output file busy: nothing downloaded")
        << QStringLiteral("%1 is held by another program; the records were kept on the scanner.\nClose that program "
                          "and start Dravon again.")
               .arg(File)
        << normal;
    // A CannotConnect end with a linkError gets the summary a refused start gets, and its body
    // ends with the error.
    CycleResult unreachable = ended(CycleEnd::CannotConnect, 0, 0, 0);
    unreachable.linkError = QStringLiteral("the adapter is off");
    QTest::addRow("unreachable while waiting is told as a failed start")
        << unreachable << QStringLiteral("Could not connect to the scanner")
        << QStringLiteral("Nothing was downloaded: the adapter is off.") << normal;
    // Both rows expect empty texts and normal urgency, so wanted() is false.
    QTest::addRow("Esc is the operator's own end: no notification")
        << ended(CycleEnd::Stopped, 5, 2, 2) << QString() << QString() << normal;
    QTest::addRow("the session's end reaches nobody: no notification")
        << ended(CycleEnd::SystemStopped, 5, 2, 2) << QString() << QString() << normal;
}

// Only the output path is set in the context. wanted() must be true exactly when a summary is
// expected.
void TestEndNotice::cycleEnds()
{
    QFETCH(CycleResult, result);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(EndNotice::Urgency, urgency);
    RunContext context;
    context.outputPath = File;
    const EndNotice notice = endNotice(result, context);
    QCOMPARE(notice.wanted(), !summary.isEmpty());
    QCOMPARE(notice.summary, summary);
    QCOMPARE(notice.body, body);
    QCOMPARE(notice.urgency, urgency);
}

// Every body is "Nothing was downloaded: " plus a clause and a full stop. BadSettings and
// BadPortNumber quote the detail in set phrases; CannotOpen and BadSeparator give the detail as it
// is.
void TestEndNotice::startEnds_data()
{
    using Code = StartProblem::Code;
    QTest::addColumn<StartProblem>("problem");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    const QString cannot = QStringLiteral("Could not connect to the scanner");
    QTest::addRow("port missing says which and why")
        << StartProblem{Code::CannotOpen, QStringLiteral("/dev/rfcomm0: no such device")} << cannot
        << QStringLiteral("Nothing was downloaded: /dev/rfcomm0: no such device.");
    QTest::addRow("BAUD rate the line cannot take quotes the settings")
        << StartProblem{Code::BadSettings, QStringLiteral("12345,n,8,1")} << cannot
        << QStringLiteral("Nothing was downloaded: unusable port settings \"12345,n,8,1\".");
    QTest::addRow("COM port without a number quotes the setting")
        << StartProblem{Code::BadPortNumber, QStringLiteral("COM1")} << cannot
        << QStringLiteral("Nothing was downloaded: no port number in \"COM1\".");
    QTest::addRow("separator outside 0..255 names the field")
        << StartProblem{Code::BadSeparator,
                        QStringLiteral(
                            "a separator code in kovwiz.cfg lies outside 0..255: FieldSeparatorChar \"300\"")}
        << cannot
        << QStringLiteral("Nothing was downloaded: a separator code in kovwiz.cfg lies outside 0..255: "
                          "FieldSeparatorChar \"300\".");
    QTest::addRow("\"No\" to overwriting is the operator's own end: no notification")
        << StartProblem{Code::Declined} << QString() << QString();
    // The third field carries the signal; the end still gets no notification.
    QTest::addRow("the session's end during the start reaches nobody: no notification")
        << StartProblem{Code::SystemStopped, {}, SIGTERM} << QString() << QString();
}

void TestEndNotice::startEnds()
{
    QFETCH(StartProblem, problem);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    const EndNotice notice = startEndNotice(problem);
    QCOMPARE(notice.wanted(), !summary.isEmpty());
    QCOMPARE(notice.summary, summary);
    QCOMPARE(notice.body, body);
    // Every start row is checked for normal urgency, even the refusals.
    QCOMPARE(notice.urgency, EndNotice::Urgency::Normal);
}

QTEST_GUILESS_MAIN(TestEndNotice)
#include "tst_endnotice.moc"
