// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerrig.h"
#include "managerwindow.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using Answer = MessageBox::Answer;

using namespace Qt::Literals::StringLiterals;

namespace {

// The frames as bytes, written out here and compared with what the simulator logged: the manager's own frame
// builders are not trusted to check themselves.
const QString TotalRecords = QStringLiteral("BA 05 17");
// Used in commandRows as the last frame clicked on a still-connected port, so that the log can be
// compared up to a known end.
const QString StandbyNever = QStringLiteral("BA 05 36");

// A message box as ManagerRig::messageTexts renders it for comparison: "TK4-MX|" plus the text,
// for example "TK4-MX|Stored recs: 2".
QString info(const QString &text)
{
    return QStringLiteral("TK4-MX|") + text;
}

// The same form for a confirmation box, marked with "?" instead of the title.
QString question(const QString &text)
{
    return QStringLiteral("?|") + text;
}

// Builds the simulator's command-line options from C strings, read as Latin-1.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *a : list)
        out << QString::fromLatin1(a);
    return out;
}

// No row here is about how long a pause lasts, only about the frames around it: the pauses are short. The reply
// limits stay the program's own (tst_managertimeouts is about those).
ScannerTiming shortPauses()
{
    // Default timing keeps the program's reply limits. Only the three pauses, in milliseconds, are
    // shortened to 20, 20 and 50.
    ScannerTiming timing;
    timing.BuzzerPauseMs = 20;
    timing.VibratorPauseMs = 20;
    timing.PowerOffPauseMs = 50;
    return timing;
}

} // namespace

// Each button of the main window against the simulated scanner: the bytes that reached it, and what was shown.
class TestManagerCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandRows_data();
    void commandRows();
    void busyButtonDuringTheWait_data();
    void busyButtonDuringTheWait();
    void informationWindows_data();
    void informationWindows();
    void focusStaysOnThePressedButton_data();
    void focusStaysOnThePressedButton();
    void captionsOnTheirButtons();
};

void TestManagerCommands::commandRows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("scanner");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("stillConnected");

    // The answer list for rows that ask no question.
    const QList<Answer> none;
    QTest::addRow("total records shows the whole reply line")
        << u"Total Records"_s << args({"--record", "A1", "--record", "B2"}) << none << QStringList{TotalRecords}
        << QStringList{info(QStringLiteral("Stored recs: 2"))} << true;
    // The spaces around the reply must reach the box unchanged.
    QTest::addRow("battery status shows the reply untrimmed")
        << u"Battery Status"_s << args({"--battery-text", " 3.9V "}) << none << QStringList{u"BA 05 15"_s}
        << QStringList{info(QStringLiteral(" 3.9V "))} << true;
    QTest::addRow("version puts Version: before the reply")
        << u"Version"_s << QStringList() << none << QStringList{u"BA 05 39"_s}
        << QStringList{info(QStringLiteral("Version: TK4-MX V2.10"))} << true;
    // An empty version text makes the simulator answer with only the line end, and the box shows
    // the prefix alone.
    QTest::addRow("version reply of a lone CR")
        << u"Version"_s << args({"--version-text", ""}) << none << QStringList{u"BA 05 39"_s}
        << QStringList{info(QStringLiteral("Version: "))} << true;
    // A babbling scanner's megabyte kept the box from appearing for seconds.
    QTest::addRow("version reply too long for a box shown whole")
        << u"Version"_s << QStringList{u"--version-text"_s, QString(1500, u'7')} << none << QStringList{u"BA 05 39"_s}
        << QStringList{info(u"Version: "_s + QString(1000, u'7') + u'\u2026')} << true;
    // Two log lines are expected here: the packet's bytes, and then the line the simulator logs
    // for a packet it accepted. There is no message, because the reply is dropped.
    QTest::addRow("scan sends its 15-byte packet and drops the reply")
        << u"Scan"_s << QStringList() << none
        << QStringList{u"BA 06 02 07 00 53 57 30 30 30 30 31 9B 01 03"_s, u"packet good: SW00001"_s} << QStringList()
        << true;
    QTest::addRow("stop scan sends its 15-byte packet and drops the reply")
        << u"Stop Scan"_s << QStringList() << none
        << QStringList{u"BA 06 02 07 00 53 57 46 46 46 46 46 08 02 03"_s, u"packet good: SWFFFFF"_s} << QStringList()
        << true;
    // The two frames sent on either side of the buzzer pause.
    QTest::addRow("test buzzer: two frames around its pause")
        << u"Test Buzzer"_s << QStringList() << none << QStringList{u"BA 07 0D"_s, u"BA 07 06"_s} << QStringList()
        << true;
    // The vibrator frame is sent twice, then the closing frame.
    QTest::addRow("test vibrator: three frames, reply dropped")
        << u"Test Vibrator"_s << QStringList() << none << QStringList{u"BA 08 03"_s, u"BA 08 03"_s, u"BA 07 0B"_s}
        << QStringList() << true;
    // Caption and expected frame for each setting button. The loop below turns each pair into a
    // row that sends one frame and asks nothing.
    const struct
    {
        const char *caption;
        const char *frame;
    } settings[] = {
        {"Inventory Mode", "BA 05 11"},     {"Real Time Mode", "BA 05 10"},    {"Mixed Mode", "BA 05 12"},
        {"Standby in 30 Sec.", "BA 05 30"}, {"Standby in 2 Min.", "BA 05 32"}, {"Standby in 5 Min.", "BA 05 33"},
        {"Standby in 10 Min.", "BA 05 34"}, {"Standby 30 Min.", "BA 05 35"},   {"Standby Never", "BA 05 36"},
    };
    // The row name is formatted from the caption through %s, for example "Mixed Mode: one frame,
    // nothing asked".
    for (const auto &s : settings)
        QTest::addRow("%s: one frame, nothing asked", s.caption)
            << QString::fromLatin1(s.caption) << QStringList() << none << QStringList{QString::fromLatin1(s.frame)}
            << QStringList() << true;
    QTest::addRow("clear memory asks, then sends")
        << u"Clear Memory"_s << QStringList() << QList<Answer>{Answer::Yes} << QStringList{u"BA 05 18"_s}
        << QStringList{question(QStringLiteral("Are you sure to clear TK4-MX memory ?"))} << true;
    // Answering No must keep the clear command off the wire entirely.
    QTest::addRow("clear memory answered No sends nothing")
        << u"Clear Memory"_s << QStringList() << QList<Answer>{Answer::No} << QStringList()
        << QStringList{question(QStringLiteral("Are you sure to clear TK4-MX memory ?"))} << true;
    // The only row that ends disconnected. After the frame, the simulator logs "power off" and the
    // manager closes the port.
    QTest::addRow("power off asks, sends, and closes the port")
        << u"Power Off"_s << QStringList() << QList<Answer>{Answer::Yes} << QStringList{u"BA 05 38"_s, u"power off"_s}
        << QStringList{question(QStringLiteral("Are you sure to Power OFF  TK4-MX ?"))} << false;
    QTest::addRow("power off answered No sends nothing and stays connected")
        << u"Power Off"_s << QStringList() << QList<Answer>{Answer::No} << QStringList()
        << QStringList{question(QStringLiteral("Are you sure to Power OFF  TK4-MX ?"))} << true;
}

void TestManagerCommands::commandRows()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, scanner);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, messages);
    QFETCH(bool, stillConnected);

    // Short pauses keep the buzzer, vibrator and power-off rows quick.
    ManagerRig rig(shortPauses());
    QVERIFY(rig.startScanner(scanner));
    QVERIFY(rig.connectTo());
    // Answers are queued before the click, so that a confirmation box takes them instead of
    // waiting for a person.
    MessageBox::answerForTests(answers);
    rig.click(caption);
    // A message posted for later (a lost link) would show now.
    QCoreApplication::processEvents();
    // The expected texts are joined with newlines. A row with no messages gives an empty string,
    // which demands that no box was shown at all.
    QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), messages.join(QLatin1Char('\n')));
    QCOMPARE(rig.isGreen(), stillConnected);
    // Connect is enabled exactly when the link is not held.
    QCOMPARE(rig.button(QStringLiteral("Connect"))->isEnabled(), !stillConnected);
    if (stillConnected) {
        // A last frame fences the log: whatever the row sent stands before it, and nothing else.
        rig.click(QStringLiteral("Standby Never"));
        // For Test Buzzer the log must then read its two frames followed by the fence: three
        // lines, and nothing in between or before.
        frames << StandbyNever;
    }
    // Power Off gets no fence, because a click on a closed port would only be refused. Its two
    // lines are compared as they stand.
    QCOMPARE(rig.logAtLeast(int(frames.size())), frames);
}

void TestManagerCommands::busyButtonDuringTheWait_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("greyed");
    QTest::addColumn<QString>("notGreyed");
    // Stop Scan greys Scan during its wait but stays enabled itself.
    QTest::addRow("stop scan greys scan, not itself") << u"Stop Scan"_s << u"Scan"_s << u"Stop Scan"_s;
    QTest::addRow("scan greys itself") << u"Scan"_s << u"Scan"_s << u"Stop Scan"_s;
    QTest::addRow("battery status greys itself") << u"Battery Status"_s << u"Battery Status"_s << u"Version"_s;
}

void TestManagerCommands::busyButtonDuringTheWait()
{
    QFETCH(QString, caption);
    QFETCH(QString, greyed);
    QFETCH(QString, notGreyed);
    ManagerRig rig(shortPauses());
    // The scanner is started silent, so the click stays in its reply wait while the timer below
    // samples the buttons.
    QVERIFY(rig.startScanner({QStringLiteral("--silent")}));
    QVERIFY(rig.connectTo());
    QPushButton *greyedButton = rig.button(greyed);
    QPushButton *otherButton = rig.button(notGreyed);
    bool sawGreyed = false;
    bool otherEverGreyed = false;
    // Look at the buttons while the click waits for its reply.
    QTimer watch;
    // The timer runs inside the click's wait, so it sees the buttons mid-command. Each flag
    // latches once set, so one greyed sample is enough.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        sawGreyed = sawGreyed || !greyedButton->isEnabled();
        otherEverGreyed = otherEverGreyed || !otherButton->isEnabled();
    });
    // The buttons are sampled every 20 ms.
    watch.start(20);
    rig.click(caption);
    watch.stop();
    QVERIFY(sawGreyed);
    QVERIFY(!otherEverGreyed);
    // Once the wait is over, the button greyed during it is enabled again.
    QVERIFY(greyedButton->isEnabled());
}

void TestManagerCommands::informationWindows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    // "SOUND" and "cards" are the dialogs' object names as the window sets them.
    QTest::addRow("command barcodes opens the manager's chart")
        << u"Command barcodes"_s << u"SOUND"_s << u"Command Barcodes"_s;
    QTest::addRow("about opens the About window") << u"About"_s << u"cards"_s << u"About"_s;
}

void TestManagerCommands::informationWindows()
{
    QFETCH(QString, caption);
    QFETCH(QString, window);
    QFETCH(QString, title);
    // No connection needed.
    ManagerRig rig(shortPauses());
    // inModalWindow clicks the caption and runs the check while the dialog is open. The check
    // closes the dialog with its Quit button, which ends the modal wait.
    QVERIFY(rig.inModalWindow(caption, [&](QDialog &opened) {
        QCOMPARE(opened.objectName(), window);
        QCOMPARE(opened.windowTitle(), title);
        QVERIFY(opened.isModal());
        QCOMPARE(opened.parentWidget(), static_cast<QWidget *>(&rig.window()));
        ManagerRig::buttonIn(opened, u"Quit"_s)->click();
        QVERIFY(!opened.isVisible());
    }));
    // A failed QCOMPARE inside the check returns only from the lambda, so the test's failure state
    // is read here.
    QVERIFY(!QTest::currentTestFailed());
    // An information window must not come with a message box.
    QVERIFY(MessageBox::shownForTests().isEmpty());
}

void TestManagerCommands::focusStaysOnThePressedButton_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("reply");
    // The replies the simulator gives with its default options.
    QTest::addRow("total records") << u"Total Records"_s << u"Stored recs: 0"_s;
    QTest::addRow("battery status") << u"Battery Status"_s << u"Battery: 4.05V"_s;
    QTest::addRow("version") << u"Version"_s << u"Version: TK4-MX V2.10"_s;
}

// The button greyed during the wait lost the focus to the next one in the chain, so that a Space after the reply
// box sent a different command.
void TestManagerCommands::focusStaysOnThePressedButton()
{
    QFETCH(QString, caption);
    QFETCH(QString, reply);
    ManagerRig rig(shortPauses());
    QVERIFY(rig.startScanner({}));
    QVERIFY(rig.connectTo());
    // Focus is only reported for an active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&rig.window()));
    QPushButton *pressed = rig.button(caption);
    pressed->setFocus();
    QCOMPARE(QApplication::focusWidget(), pressed);
    // Called before the key press so that the reply box does not wait for a person.
    MessageBox::answerForTests();
    // Space on the focused button presses it, as a keyboard user would.
    QTest::keyClick(pressed, Qt::Key_Space);
    QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), info(reply));
    // The button was greyed while waiting for the reply. The focus must still be on it afterwards,
    // so that the next Space repeats the same command.
    QCOMPARE(QApplication::focusWidget(), pressed);
}

// Each caption on the button of its designed name: two captions swapped would send the other command.
void TestManagerCommands::captionsOnTheirButtons()
{
    ManagerRig rig(shortPauses());
    const QWidget &window = rig.window();
    // The two spaces in the title are part of the expected text.
    QCOMPARE(window.windowTitle(), u"ZORVALINEX  Bluetooth SPP manager"_s);
    QCOMPARE(window.findChild<QLabel *>(u"Label23"_s)->text(), u"Com PORT"_s);
    QCOMPARE(window.findChild<QGroupBox *>(u"Commandi"_s)->title(), u"Commands list"_s);
    const QList<std::pair<const char *, QString>> buttons = {
        {"Command34", u"Command barcodes"_s},
        {"Command1", u"Connect"_s},
        {"Command2", u"Disconnect"_s},
        {"Command3", u"Quit"_s},
        {"Command33", u"About"_s},
        {"Command26", u"Test Buzzer"_s},
        {"Command25", u"Test Vibrator"_s},
        {"Command4", u"Total Records"_s},
        {"Command9", u"Battery Status"_s},
        {"Command24", u"Version"_s},
        {"Command5", u"Scan"_s},
        {"Command7", u"Stop Scan"_s},
        {"Command19", u"RX Data"_s},
        {"Command15", u"Standby in 30 Sec."_s},
        {"Command32", u"Standby in 2 Min."_s},
        {"Command18", u"Standby in 5 Min."_s},
        {"Command20", u"Standby in 10 Min."_s},
        {"Command22", u"Standby 30 Min."_s},
        {"Command23", u"Standby Never"_s},
        {"Command13", u"Inventory Mode"_s},
        {"Command14", u"Real Time Mode"_s},
        {"Command8", u"Mixed Mode"_s},
        {"Command17", u"RX Memory data"_s},
        {"Command16", u"Clear Memory"_s},
        {"Command6", u"Power Off"_s},
    };
    // The window must have exactly the 25 listed push buttons, so no unlisted button can hold a
    // caption.
    QCOMPARE(window.findChildren<QPushButton *>().size(), buttons.size());
    for (const auto &[name, caption] : buttons) {
        auto *button = window.findChild<QPushButton *>(QLatin1String(name));
        // A missing button fails with its object name as the message.
        QVERIFY2(button, name);
        QCOMPARE(button->text(), caption);
    }
}

QTEST_MAIN(TestManagerCommands)
#include "tst_managercommands.moc"
