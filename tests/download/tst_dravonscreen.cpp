// SPDX-License-Identifier: GPL-3.0-or-later

#include "dravonrun.h"
#include "mainwindow.h"
#include "shorttiming.h"
#include "testfiles.h"

#include <QLabel>
#include <QTest>

// Whole runs about what the operator sees and answers: a scanner that is away, texts as the scanner sends them, and
// the overwrite question.
class TestDravonScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scannerArrivingLateIsWaitedFor();
    void yesToOverwriteStartsTheFileAfresh();
    void versionInPiecesAndLongTextsShownWhole();
    void emptyRecordIsALine();
};

void TestDravonScreen::scannerArrivingLateIsWaitedFor()
{
    DravonRun run(shortTiming());
    QVERIFY(run.run(
        {QStringLiteral("--answer-after"), QStringLiteral("2500"), QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    QVERIFY(run.sawOffLine);
    QVERIFY(run.seenCaptions.contains(QStringLiteral("Vantorel Com-Port1")));
    QCOMPARE(run.outputBytes(), QByteArray("A1|\r\n<EOT>\r\n"));
    QVERIFY(run.frames.count(QStringLiteral("BA 05 39")) >= 2);
}

void TestDravonScreen::yesToOverwriteStartsTheFileAfresh()
{
    DravonRun run(shortTiming());
    run.config.ExistingFileAction = ExistingFileCode::Ask;
    run.answers = {MessageBox::Answer::Yes};
    QVERIFY(TestFiles::write(run.outputPath(), "OLD\r\n"));
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY(run.messages.first().question);
    QCOMPARE(run.messageText(), QStringLiteral("File exists! Overwrite ?"));
    QCOMPARE(run.outputBytes(), QByteArray("A1|\r\n<EOT>\r\n"));
    QVERIFY(run.sent("BA 05 18"));
}

void TestDravonScreen::versionInPiecesAndLongTextsShownWhole()
{
    DravonRun run(shortTiming());
    const QString version = QStringLiteral("TK4-MX V2.10 ") + QString(60, u'v') + QStringLiteral(" END");
    const QString record = QStringLiteral("8001234567890") + QString(80, u'r') + QStringLiteral("Z");
    QString versionShown, versionTip, recordShown, recordTip;
    run.watch = [&](MainWindow &window) {
        const auto *label3 = window.findChild<QLabel *>(QStringLiteral("Label3"));
        const auto *label5 = window.findChild<QLabel *>(QStringLiteral("Label5"));
        if (!label3->text().isEmpty()) {
            versionShown = label3->text();
            versionTip = label3->toolTip();
        }
        if (!label5->text().isEmpty()) {
            recordShown = label5->text();
            recordTip = label5->toolTip();
        }
    };
    // The version answer comes in pieces of 8 bytes, all within the second after its first byte: the program's own
    // gather time.
    run.timing.VersionGatherMs = CycleTiming{}.VersionGatherMs;
    QVERIFY(
        run.run({QStringLiteral("--version-text"), version, QStringLiteral("--record"), record,
                 QStringLiteral("--chunk"), QStringLiteral("8"), QStringLiteral("--chunk-gap"), QStringLiteral("20")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    // The whole answer, taken as it came; too long for the label, so it ends in "…" with the whole text to hover.
    QCOMPARE(versionTip, QStringLiteral("ZORVALINEX ") + version + u'\r');
    QVERIFY2(versionShown.startsWith(QStringLiteral("ZORVALINEX TK4-MX V2.10 vvv")), qPrintable(versionShown));
    QVERIFY2(versionShown.endsWith(u'…'), qPrintable(versionShown));
    QCOMPARE(recordTip, record);
    QVERIFY2(recordShown.startsWith(QStringLiteral("8001234567890rrr")), qPrintable(recordShown));
    QVERIFY2(recordShown.endsWith(u'…'), qPrintable(recordShown));
    QCOMPARE(run.outputBytes(), record.toLatin1() + "|\r\n<EOT>\r\n");
}

void TestDravonScreen::emptyRecordIsALine()
{
    DravonRun run(shortTiming());
    // Two CRs in a row: an empty record, formatted and written like any other.
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QString(),
                     QStringLiteral("--record"), QStringLiteral("B2")}));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    QCOMPARE(run.outputBytes(), QByteArray("A1|\r\n|\r\nB2|\r\n<EOT>\r\n"));
    QVERIFY(run.sent("BA 05 18"));
}

QTEST_MAIN(TestDravonScreen)
#include "tst_dravonscreen.moc"
