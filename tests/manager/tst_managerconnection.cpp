// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerrig.h"
#include "managerwindow.h"
#include "serialport.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The refusal shown when a command is clicked without a connection, in messageTexts form.
const QString ConnectComPort = QStringLiteral("TK4-MX|Connect Com port");

QComboBox *portList(ManagerRig &rig)
{
    // "Combo1" is the port list, the window's only combo box.
    return rig.window().findChild<QComboBox *>(QStringLiteral("Combo1"));
}

// True when another program could take COM1 now: the manager holds it exactly while connected.
bool deviceIsFree()
{
    SerialPort other;
    // A second SerialPort tries to open the port. Success means the manager is not holding it.
    const bool free = other.openPort();
    // Closed at once, so the probe itself holds nothing afterwards.
    other.closePort();
    return free;
}

} // namespace

// Connect, Disconnect, the port list and the indicator, a link that goes away, and commands while not connected.
class TestManagerConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portListHoldsCom1ToCom255();
    void lastEntryOpensPort255();
    void connectAndDisconnect();
    void failedConnect_data();
    void failedConnect();
    void presentPortsStandOut();
    void notConnectedRefusesAndWritesNothing_data();
    void notConnectedRefusesAndWritesNothing();
    void vanishedLinkWhileIdle();
    void vanishedLinkDuringAReplyWait();
};

void TestManagerConnection::portListHoldsCom1ToCom255()
{
    ManagerRig rig;
    QComboBox *ports = portList(rig);
    // Editable, so a port name can be typed as well as picked.
    QVERIFY(ports->isEditable());
    QCOMPARE(ports->count(), 255);
    for (int i = 0; i < ports->count(); ++i)
        QCOMPARE(ports->itemText(i), QStringLiteral("Com%1").arg(i + 1));
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(rig.window().findChildren<QComboBox *>().size(), 1);
    // A new window starts not connected.
    QVERIFY(rig.isRed());
    auto *indicator = rig.window().findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(indicator->text().isEmpty());
    // A QLabel paints its palette background only with autoFillBackground. The indicator has no
    // text, so the colour is all it shows.
    QVERIFY(indicator->autoFillBackground());
    // In the same frame as Connect.
    QCOMPARE(indicator->parentWidget(), rig.button(QStringLiteral("Connect"))->parentWidget());
}

void TestManagerConnection::lastEntryOpensPort255()
{
    ManagerRig rig;
    // The simulator listens on port 255, and connectTo picks the list's last entry, index 254.
    QVERIFY(rig.startScanner({}, 255));
    QVERIFY(rig.connectTo(255));
    // The port list is locked while the port is held.
    QVERIFY(!portList(rig)->isEnabled());
    rig.click(QStringLiteral("Version"));
    // Waits up to 5000 ms for the Version frame to reach the simulator.
    QVERIFY(rig.scanner().waitForFrame(QStringLiteral("BA 05 39"), 5000));
}

void TestManagerConnection::connectAndDisconnect()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner({}));
    QPushButton *connectButton = rig.button(QStringLiteral("Connect"));
    // A screen reader cannot see the indicator's colour: it reads the state.
    const auto *indicator = rig.window().findChild<QLabel *>(QStringLiteral("Label1"));
    QCOMPARE(indicator->accessibleDescription(), QStringLiteral("Not connected"));
    // Disconnect while not connected: nothing shown, still red.
    rig.click(QStringLiteral("Disconnect"));
    // Disconnect without a link shows nothing.
    QVERIFY(MessageBox::shownForTests().isEmpty());
    QVERIFY(rig.isRed());

    QVERIFY(rig.connectTo());
    QVERIFY(!connectButton->isEnabled());
    QVERIFY(!portList(rig)->isEnabled());
    // While connected, the manager keeps the device from any other program.
    QVERIFY(!deviceIsFree());
    QCOMPARE(indicator->accessibleDescription(), QStringLiteral("Connected"));

    rig.click(QStringLiteral("Disconnect"));
    QVERIFY(rig.isRed());
    QCOMPARE(indicator->accessibleDescription(), QStringLiteral("Not connected"));
    QVERIFY(connectButton->isEnabled());
    QVERIFY(portList(rig)->isEnabled());
    // After Disconnect, the device can be opened again by others.
    QVERIFY(deviceIsFree());
    QVERIFY(MessageBox::shownForTests().isEmpty());
}

void TestManagerConnection::failedConnect_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("holdDevice");
    QTest::addColumn<QString>("detail");
    // With nothing typed, the default first entry, Com1, is used.
    QTest::addRow("no device behind the port") << QString() << false << QStringLiteral("does not exist");
    // The same Com1 device, but opened beforehand by another SerialPort.
    QTest::addRow("port held by another program") << QString() << true << QStringLiteral(") is busy with ");
    // Com256 is one past the last entry, so the typed name matches no port of the list.
    QTest::addRow("typed text names no port")
        << QStringLiteral("Com256") << false << QStringLiteral("\"Com256\" names no port of the list");
}

void TestManagerConnection::failedConnect()
{
    QFETCH(QString, typed);
    QFETCH(bool, holdDevice);
    QFETCH(QString, detail);
    ManagerRig rig;
    SerialPort other;
    if (holdDevice) {
        QVERIFY(rig.startScanner({}));
        // Opened before the click, so the manager's own open finds the device taken.
        QVERIFY(other.openPort());
    }
    if (!typed.isEmpty())
        portList(rig)->lineEdit()->setText(typed);
    rig.click(QStringLiteral("Connect"));
    const QList<MessageBox::Shown> shown = MessageBox::shownForTests();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("TK4-MX"));
    QCOMPARE(shown.first().text, QStringLiteral("Com Port Error"));
    QVERIFY2(shown.first().informative.contains(detail), qPrintable(shown.first().informative));
    // The checks on the device name and the set-up hint apply only to the rows that try Com1's
    // device; the typed row is not checked for them.
    if (typed.isEmpty()) {
        // deviceNameFor(1) is the device path behind Com1, which the message must name.
        QVERIFY(shown.first().informative.contains(SerialPort::deviceNameFor(1)));
        // The set-up check is where the operator learns more: from the desktop first, the command for terminals.
        QVERIFY2(shown.first().informative.endsWith(
                     QStringLiteral("\nOpen Scanner ports and press Check set-up to see what is wrong "
                                    "(or run zorvalinex-check in a terminal).")),
                 qPrintable(shown.first().informative));
    }
    QVERIFY(rig.isRed());
    QVERIFY(rig.button(QStringLiteral("Connect"))->isEnabled());
    // A failed connect leaves everything as it was before the click.
    QVERIFY(portList(rig)->isEnabled());
}

void TestManagerConnection::presentPortsStandOut()
{
    ManagerRig rig;
    // Scanner on port 3, so the entry at index 2 ("Com3") stands out. Com1, with nothing behind
    // it, does not.
    QVERIFY(rig.startScanner({}, 3));
    QComboBox *ports = portList(rig);
    ports->showPopup();
    QVERIFY(ports->itemData(2, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(ports->itemText(2), QStringLiteral("Com3"));
    QVERIFY(!ports->itemData(0, Qt::FontRole).value<QFont>().bold());
    ports->hidePopup();
    // Looked at again on every opening: the scanner went away meanwhile.
    rig.scanner().stop();
    ports->showPopup();
    // Reopened after the simulator stopped, the Com3 entry is no longer bold.
    QVERIFY(!ports->itemData(2, Qt::FontRole).value<QFont>().bold());
    ports->hidePopup();
}

void TestManagerConnection::notConnectedRefusesAndWritesNothing_data()
{
    QTest::addColumn<QString>("caption");
    for (const char *caption : {"Total Records",
                                "Battery Status",
                                "Version",
                                "Scan",
                                "Stop Scan",
                                "RX Data",
                                "Standby in 30 Sec.",
                                "Standby in 2 Min.",
                                "Standby in 5 Min.",
                                "Standby in 10 Min.",
                                "Standby 30 Min.",
                                "Standby Never",
                                "Inventory Mode",
                                "Real Time Mode",
                                "Mixed Mode",
                                "RX Memory data",
                                "Clear Memory",
                                "Power Off",
                                "Test Buzzer",
                                "Test Vibrator"})
        QTest::addRow("%s", caption) << QString::fromLatin1(caption);
}

void TestManagerConnection::notConnectedRefusesAndWritesNothing()
{
    QFETCH(QString, caption);
    ManagerRig rig;
    QVERIFY(rig.startScanner({}));
    // Connected once, so the port is known to the window, then disconnected.
    QVERIFY(rig.connectTo());
    rig.click(QStringLiteral("Disconnect"));
    // A Yes is queued, so a confirmation asked by Clear Memory or Power Off would be answered and
    // would appear in the message list.
    MessageBox::answerForTests({MessageBox::Answer::Yes});
    rig.click(caption);
    // No question first, no window opened: only the refusal.
    QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), ConnectComPort);
    QVERIFY(rig.isRed());
    // Nothing must have been written to the scanner.
    QVERIFY(rig.scanner().loggedFrames().isEmpty());
}

void TestManagerConnection::vanishedLinkWhileIdle()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner({}));
    QVERIFY(rig.connectTo());
    // Stopping the simulator takes the link away while the manager is idle.
    rig.scanner().stop();
    // The loss is noticed asynchronously, so both checks retry.
    QTRY_VERIFY(rig.isRed());
    QTRY_COMPARE(MessageBox::shownForTests().size(), 1);
    const MessageBox::Shown shown = MessageBox::shownForTests().first();
    QCOMPARE(shown.title, QStringLiteral("TK4-MX"));
    QVERIFY2(shown.text.contains(QStringLiteral("Com1 was lost")), qPrintable(shown.text));
    QVERIFY(rig.button(QStringLiteral("Connect"))->isEnabled());
    QVERIFY(portList(rig)->isEnabled());
    // Commands now meet a closed port, and the scanner, once back, can be connected again.
    MessageBox::answerForTests();
    rig.click(QStringLiteral("Version"));
    QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), ConnectComPort);
    // A restarted simulator can be connected again, with no state left over from the lost link.
    QVERIFY(rig.startScanner({}));
    QVERIFY(rig.connectTo());
}

void TestManagerConnection::vanishedLinkDuringAReplyWait()
{
    ManagerRig rig;
    // The silent scanner never answers, so only the lost link can end the wait.
    QVERIFY(rig.startScanner({QStringLiteral("--silent")}));
    QVERIFY(rig.connectTo());
    MessageBox::answerForTests();
    // The scanner goes once the question is on its way.
    QTimer vanish;
    // Polls every 20 ms and stops the simulator once the Total Records frame has been logged. The
    // link therefore goes away in the middle of the reply wait.
    QObject::connect(&vanish, &QTimer::timeout, [&] {
        if (rig.scanner().loggedFrames().contains(QStringLiteral("BA 05 17"))) {
            vanish.stop();
            rig.scanner().stop();
        }
    });
    vanish.start(20);
    rig.click(QStringLiteral("Total Records"));
    // Exactly one box, the lost-link message, and no separate time-out box.
    QTRY_COMPARE(MessageBox::shownForTests().size(), 1);
    // The wait ends with the link, not with a time-out of its own.
    QVERIFY2(MessageBox::shownForTests().first().text.contains(QStringLiteral("was lost")),
             qPrintable(ManagerRig::messageTexts(MessageBox::shownForTests())));
    QVERIFY(rig.isRed());
    // The button greyed for the wait is enabled again after the wait ends with the link.
    QVERIFY(rig.button(QStringLiteral("Total Records"))->isEnabled());
}

QTEST_MAIN(TestManagerConnection)
#include "tst_managerconnection.moc"
