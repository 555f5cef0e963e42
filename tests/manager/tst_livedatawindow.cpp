// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerrig.h"
#include "managerwindow.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Reads DATA.TXT from the rig's working folder, or "<missing>" when it cannot be opened.
QByteArray dataFile(const ManagerRig &rig)
{
    QFile file(rig.workDir() + QStringLiteral("/DATA.TXT"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// "--live-on-signal" and "--live-burst" are always passed, then one "--live" pair per line, then
// "--live-generate N" only when N is positive; for example {"A"} with 0 gives four options.
QStringList liveOptions(const QStringList &lines, int generated = 0)
{
    QStringList options{QStringLiteral("--live-on-signal"), QStringLiteral("--live-burst")};
    for (const QString &line : lines)
        options << QStringLiteral("--live") << line;
    if (generated > 0)
        options << QStringLiteral("--live-generate") << QString::number(generated);
    return options;
}

} // namespace

// The live data window: every line the scanner sends shows, and the list reaches DATA.TXT unchanged.
class TestLiveDataWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isAModalWindowOfItsOwn();
    void tabOrderFollowsTheScreen_data();
    void tabOrderFollowsTheScreen();
    void burstShowsEveryLineInOrder();
    void appendWritesTheReceivedBytes();
    void clearListAtOnce();
    void vanishedLinkKeepsTheLines();
};

void TestLiveDataWindow::isAModalWindowOfItsOwn()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner({}));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Data"), [&](QDialog &window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("RX Data"));
        QVERIFY(window.isModal());
        QVERIFY(window.isWindow());
        QVERIFY(ManagerRig::listIn(window));
        for (const char *caption : {"Clear list", "Quit", "Append to DATA.TXT", "Delete DATA.TXT"})
            QVERIFY(ManagerRig::buttonIn(window, QString::fromLatin1(caption)));
        // Quit closes the window from inside the steps, so inModalWindow's own closing has nothing
        // left to do.
        ManagerRig::buttonIn(window, QStringLiteral("Quit"))->click();
        QVERIFY(!window.isVisible());
    }));
    // A failed QVERIFY inside the lambda only returns from the lambda, so the test checks
    // afterwards whether anything failed.
    QVERIFY(!QTest::currentTestFailed());
    // With no window manager to do it, the main window must take the keyboard back itself.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&rig.window()));
}

// Both receiving windows: Tab, and a screen reader, meet the buttons row by row as the screen shows them.
void TestLiveDataWindow::tabOrderFollowsTheScreen_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QStringList>("buttons");
    QTest::addRow("live data window reaches the lower row first")
        << QStringLiteral("RX Data")
        << QStringList{QStringLiteral("Clear list"), QStringLiteral("Quit"), QStringLiteral("Append to DATA.TXT"),
                       QStringLiteral("Delete DATA.TXT")};
    QTest::addRow("memory window reaches Download data first")
        << QStringLiteral("RX Memory data")
        << QStringList{QStringLiteral("Clear list"), QStringLiteral("Download data"), QStringLiteral("Quit"),
                       QStringLiteral("Append to DATA.TXT"), QStringLiteral("Delete DATA.TXT")};
}

void TestLiveDataWindow::tabOrderFollowsTheScreen()
{
    QFETCH(QString, opener);
    QFETCH(QStringList, buttons);
    ManagerRig rig;
    QVERIFY(rig.startScanner({}));
    QVERIFY(rig.connectTo());
    QStringList focusChain;
    QStringList children;
    QVERIFY(rig.inModalWindow(opener, [&](QDialog &window) {
        // Walks the focus chain from the window back around to itself, collecting push buttons
        // only; comparing it with the direct children's order ties tab order to creation order.
        for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            if (auto *b = qobject_cast<QPushButton *>(w))
                focusChain << b->text();
        }
        for (QPushButton *b : window.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            children << b->text();
    }));
    QCOMPARE(focusChain, buttons);
    QCOMPARE(children, buttons);
}

void TestLiveDataWindow::burstShowsEveryLineInOrder()
{
    // Lines that arrive back to back are all shown: none is flushed away behind the one before it.
    constexpr int generated = 500;
    ManagerRig rig;
    QVERIFY(rig.startScanner(liveOptions({QStringLiteral("first"), QStringLiteral("second")}, generated)));
    QVERIFY(rig.connectTo());
    QString expected = QStringLiteral("first\nsecond\n");
    // arg(i, 6, 10, '0') pads to six digits, so 7 gives "LIVE000007" and the last line is
    // "LIVE000499".
    for (int i = 0; i < generated; ++i)
        expected += QStringLiteral("LIVE%1\n").arg(i, 6, 10, QLatin1Char('0'));
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Data"), [&](QDialog &window) {
        // The lines start only once the window is open, so every one of them must arrive in its
        // list.
        QVERIFY(rig.scanner().startLiveLines());
        QTRY_COMPARE(ManagerRig::listIn(window)->toPlainText(), expected);
    }));
    QVERIFY(!QTest::currentTestFailed());
}

void TestLiveDataWindow::appendWritesTheReceivedBytes()
{
    ManagerRig rig;
    // The simulator is given the text "B\xBA"; the list shows that byte as "º", and DATA.TXT must
    // get the single byte 0xBA back.
    QVERIFY(rig.startScanner(liveOptions({QStringLiteral("A"), QStringLiteral("B\\xBA")})));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Data"), [&](QDialog &window) {
        QPushButton *append = ManagerRig::buttonIn(window, QStringLiteral("Append to DATA.TXT"));
        append->click();
        // The first click, on an empty list, only reports that there is nothing to append.
        QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), QStringLiteral("TK4-MX|No data to append..."));
        QVERIFY(rig.scanner().startLiveLines());
        QTRY_COMPARE(ManagerRig::listIn(window)->toPlainText(), QStringLiteral("A\nB\u00ba\n"));
        // Yes answers for the two appends that follow.
        MessageBox::answerForTests({MessageBox::Answer::Yes, MessageBox::Answer::Yes});
        append->click();
        // As in the file rules, only the list's final CR LF becomes CR CR LF.
        QCOMPARE(dataFile(rig), QByteArray("A\r\nB\xBA\r\r\n"));
        // The operator adds a line of his own, without a line end: nothing of it is cut off.
        QPlainTextEdit *list = ManagerRig::listIn(window);
        list->moveCursor(QTextCursor::End);
        QTest::keyClicks(list, QStringLiteral("note"));
        append->click();
        // The second append writes the whole list again; "B\xBA\r\n" is no longer last, so it
        // keeps a single CR LF, and the typed "note" gets CR LF.
        QCOMPARE(dataFile(rig), QByteArray("A\r\nB\xBA\r\r\nA\r\nB\xBA\r\nnote\r\n"));
        QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()),
                 QStringLiteral("?|Append to file DATA.TXT file ?\n?|Append to file DATA.TXT file ?"));
    }));
    QVERIFY(!QTest::currentTestFailed());
}

void TestLiveDataWindow::clearListAtOnce()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner(liveOptions({QStringLiteral("A")})));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Data"), [&](QDialog &window) {
        QPushButton *clear = ManagerRig::buttonIn(window, QStringLiteral("Clear list"));
        clear->click();
        QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), QStringLiteral("TK4-MX|No data to clear..."));
        QVERIFY(rig.scanner().startLiveLines());
        QTRY_COMPARE(ManagerRig::listIn(window)->toPlainText(), QStringLiteral("A\n"));
        // After this call the shown list is expected to be empty, so the check below proves the
        // full list cleared without any box.
        MessageBox::answerForTests();
        clear->click();
        QVERIFY(ManagerRig::listIn(window)->toPlainText().isEmpty());
        QVERIFY(MessageBox::shownForTests().isEmpty());
    }));
    QVERIFY(!QTest::currentTestFailed());
}

void TestLiveDataWindow::vanishedLinkKeepsTheLines()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner(liveOptions({QStringLiteral("A"), QStringLiteral("B")})));
    QVERIFY(rig.connectTo());
    QVERIFY(rig.inModalWindow(QStringLiteral("RX Data"), [&](QDialog &window) {
        QVERIFY(rig.scanner().startLiveLines());
        QTRY_COMPARE(ManagerRig::listIn(window)->toPlainText(), QStringLiteral("A\nB\n"));
        // Stopping the simulator drops the link: the indicator must turn red and exactly one box
        // must report that the link was lost.
        rig.scanner().stop();
        QTRY_VERIFY(rig.isRed());
        QTRY_COMPARE(MessageBox::shownForTests().size(), 1);
        QVERIFY(MessageBox::shownForTests().first().text.contains(QStringLiteral("was lost")));
        // The window stays, with what came, and its list can still be kept.
        QVERIFY(window.isVisible());
        QCOMPARE(ManagerRig::listIn(window)->toPlainText(), QStringLiteral("A\nB\n"));
        ManagerRig::buttonIn(window, QStringLiteral("Append to DATA.TXT"))->click();
        // The append still works after the link is gone and writes the two lines with the usual
        // final CR CR LF.
        QCOMPARE(dataFile(rig), QByteArray("A\r\nB\r\r\n"));
    }));
    QVERIFY(!QTest::currentTestFailed());
}

QTEST_MAIN(TestLiveDataWindow)
#include "tst_livedatawindow.moc"
