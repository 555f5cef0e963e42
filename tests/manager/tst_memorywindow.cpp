// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerrig.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Answer = MessageBox::Answer;

// Reads DATA.TXT from the rig's work directory as raw bytes, so line ends can be compared exactly.
// If the file cannot be opened it yields "<missing>" rather than an empty array, so a failed
// comparison shows why.
QByteArray dataFile(const ManagerRig &rig)
{
    QFile file(rig.workDir() + QStringLiteral("/DATA.TXT"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Turns each text into a "--record" option pair for the fake scanner, in order. For example,
// {"A1", "B2"} gives --record A1 --record B2. Callers can append further options to the returned
// list with <<.
QStringList records(std::initializer_list<const char *> texts)
{
    QStringList options;
    for (const char *text : texts)
        options << QStringLiteral("--record") << QString::fromLatin1(text);
    return options;
}

// The tests judge "download in progress" by the visibility of the label with object name "Label1".
QLabel *busyLabel(const QDialog &window)
{
    return window.findChild<QLabel *>(QStringLiteral("Label1"));
}

} // namespace

// The memory download window: the download frame, the record stream into the list after 2 s of silence, and what
// happens when nothing or only part comes.
class TestMemoryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadReplacesTheList();
    void recordWithoutCrReachesTheList_data();
    void recordWithoutCrReachesTheList();
    void downloadRows_data();
    void downloadRows();
    void vanishedLinkKeepsWhatCame();
};

// Walks one whole download: the confirm question, then the busy label shown and the button
// disabled, then the BA 05 16 frame, then the list replaced by the records, then an append to
// DATA.TXT. In the expected file bytes, the last record ends in CR CR LF where the first ends in
// CR LF.
void TestMemoryWindow::downloadReplacesTheList()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner(records({"A1", "B2"})));
    QVERIFY(rig.connectTo());
    // QVERIFY and QCOMPARE inside the lambda only return from the lambda. The check of
    // QTest::currentTestFailed after inModalWindow is what stops the test function on such a
    // failure.
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Memory data"), [&](QDialog &window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("Download Memory data"));
        QVERIFY(window.isModal());
        QPlainTextEdit *list = ManagerRig::listIn(window);
        // Text typed before the download makes the later comparison prove that the list is
        // replaced, not appended to.
        QTest::keyClicks(list, QStringLiteral("typed before"));
        QPushButton *download = ManagerRig::buttonIn(window, QStringLiteral("Download data"));
        QVERIFY(!busyLabel(window)->isVisible());
        download->click();
        QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()),
                 QStringLiteral("?|Are you sure to download TK4-MX memory ?"));
        QVERIFY(busyLabel(window)->isVisible());
        QCOMPARE(busyLabel(window)->text(), QStringLiteral("Downloading data, please wait..."));
        QVERIFY(!download->isEnabled());
        // Waits up to 5000 ms for the scanner side to receive the download frame before waiting on
        // the list.
        QVERIFY(rig.scanner().waitForFrame(QStringLiteral("BA 05 16"), 5000));
        // The window fills the list only after 2 s of silence from the scanner, so the wait allows
        // up to 10000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!busyLabel(window)->isVisible(), 10000);
        QCOMPARE(list->toPlainText(), QStringLiteral("A1\nB2\n"));
        QVERIFY(download->isEnabled());
        MessageBox::answerForTests();
        ManagerRig::buttonIn(window, QStringLiteral("Append to DATA.TXT"))->click();
        QCOMPARE(dataFile(rig), QByteArray("A1\r\nB2\r\r\n"));
    }));
    QVERIFY(!QTest::currentTestFailed());
}

void TestMemoryWindow::recordWithoutCrReachesTheList_data()
{
    QTest::addColumn<QStringList>("scanner");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("appended");
    // Its last character is a real one, not a line end: it stays.
    QTest::addRow("record without CR loses its last character")
        << (records({"A1", "B2"}) << QStringLiteral("--unterminated-last")) << QStringLiteral("A1\nB2")
        << QByteArray("A1\r\nB2\r\n");
    // Lines and the unended last record come in pieces that cut them anywhere.
    QTest::addRow("records cut into pieces lose or repeat bytes")
        << (records({"A1", "B2", "C345"})
            << QStringLiteral("--unterminated-last") << QStringLiteral("--chunk") << QStringLiteral("2")
            << QStringLiteral("--chunk-gap") << QStringLiteral("20"))
        << QStringLiteral("A1\nB2\nC345") << QByteArray("A1\r\nB2\r\nC345\r\n");
}

// A last record sent without CR still reaches the list, without a trailing newline. Appending then
// writes each record with CR LF, including that last one. The chunked row sends the stream in
// 2-byte pieces with a gap between them, so records and the unended tail arrive split anywhere.
void TestMemoryWindow::recordWithoutCrReachesTheList()
{
    QFETCH(QStringList, scanner);
    QFETCH(QString, list);
    QFETCH(QByteArray, appended);
    ManagerRig rig;
    QVERIFY(rig.startScanner(scanner));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Memory data"), [&](QDialog &window) {
        ManagerRig::buttonIn(window, QStringLiteral("Download data"))->click();
        // Polls the list until it matches or 10000 ms pass, which covers the 2 s silence before
        // the list is filled.
        QTRY_COMPARE_WITH_TIMEOUT(ManagerRig::listIn(window)->toPlainText(), list, 10000);
        ManagerRig::buttonIn(window, QStringLiteral("Append to DATA.TXT"))->click();
        QCOMPARE(dataFile(rig), appended);
    }));
    QVERIFY(!QTest::currentTestFailed());
}

// Each row gives the scanner options, the queued answer to the confirm question and the frames
// expected before the fence. A silent scanner answered Yes still gets BA 05 16; an answer of No
// sends no frame.
void TestMemoryWindow::downloadRows_data()
{
    QTest::addColumn<QStringList>("scanner");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("frames");
    QTest::addRow("no answer leaves the list untouched")
        << QStringList{QStringLiteral("--silent")} << Answer::Yes << QStringList{QStringLiteral("BA 05 16")};
    QTest::addRow("answered No sends nothing") << records({"A1"}) << Answer::No << QStringList();
}

// In both rows the pre-typed "kept" must survive, because nothing arrives to replace it. The busy
// label must also be hidden again within 10000 ms.
void TestMemoryWindow::downloadRows()
{
    QFETCH(QStringList, scanner);
    QFETCH(Answer, answer);
    QFETCH(QStringList, frames);
    ManagerRig rig;
    QVERIFY(rig.startScanner(scanner));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Memory data"), [&](QDialog &window) {
        QPlainTextEdit *list = ManagerRig::listIn(window);
        QTest::keyClicks(list, QStringLiteral("kept"));
        // Queues the row's answer for the confirm question the download click raises.
        MessageBox::answerForTests({answer});
        ManagerRig::buttonIn(window, QStringLiteral("Download data"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!busyLabel(window)->isVisible(), 10000);
        QCOMPARE(list->toPlainText(), QStringLiteral("kept"));
    }));
    QVERIFY(!QTest::currentTestFailed());
    // A frame from the main window fences the log.
    rig.click(QStringLiteral("Standby Never"));
    // The expected log is the row's frames followed by the Standby Never frame BA 05 36. For the
    // No row it is that single frame. logAtLeast is given the full expected count.
    frames << QStringLiteral("BA 05 36");
    QCOMPARE(rig.logAtLeast(int(frames.size())), frames);
}

// The scanner sends A1 and B2 and then drops the link (--cut-after 2). The status turns red, and
// the list keeps exactly what came. The busy label is hidden, and a second message mentions the
// loss.
void TestMemoryWindow::vanishedLinkKeepsWhatCame()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner(records({"A1", "B2", "C3"}) << QStringLiteral("--cut-after") << QStringLiteral("2")));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Memory data"), [&](QDialog &window) {
        ManagerRig::buttonIn(window, QStringLiteral("Download data"))->click();
        QTRY_VERIFY(rig.isRed());
        QTRY_COMPARE(ManagerRig::listIn(window)->toPlainText(), QStringLiteral("A1\nB2\n"));
        QVERIFY(!busyLabel(window)->isVisible());
        // Waits until two messages have been recorded; the one at index 1 must carry the "was
        // lost" text.
        QTRY_COMPARE(MessageBox::shownForTests().size(), 2);
        QVERIFY(MessageBox::shownForTests().at(1).text.contains(QStringLiteral("was lost")));
        // No second download through a port that is gone.
        MessageBox::answerForTests();
        ManagerRig::buttonIn(window, QStringLiteral("Download data"))->click();
        // After the link is gone, clicking download again shows only "Connect Com port", with no
        // confirm question before it.
        QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), QStringLiteral("TK4-MX|Connect Com port"));
    }));
    QVERIFY(!QTest::currentTestFailed());
}

QTEST_MAIN(TestMemoryWindow)
#include "tst_memorywindow.moc"
