// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakebluez.h"
#include "managerrig.h"
#include "managerwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bluetooth address of the simulated scanner. It must equal the address that initTestCase writes
// for COM3 in ports.conf, and the expected tooltips below contain it as "name (address)".
const QString Scanner = QStringLiteral("00:11:22:33:44:55");
// The COM number that ports.conf maps to Scanner. Combo-box rows are zero-based, so its entry sits
// at index BluetoothCom - 1 = 2, and index 3 (Com4) is the plain neighbour.
constexpr int BluetoothCom = 3;

} // namespace

// TK4-MX on a COM number that ports.conf gives to a paired scanner: the fake bluetoothd carries the link to the
// scanner simulator's pseudo-terminal, so the manager talks to the same scanner as over a tty.
class TestManagerBluetooth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void connectCommandAndLostLink();
    void failedConnectShowsTheReason_data();
    void failedConnectShowsTheReason();
    void scannerEntryStandsOutWithItsName();

private:
    // Temporary root for the XDG config and runtime directories. It lives for the whole test case,
    // so the ports.conf written once in initTestCase is read by every test.
    QTemporaryDir m_home;
    // The fake bluetoothd. It is started with one adapter before each test and stopped after it,
    // so a scanner added by one test is gone for the next.
    FakeBluez m_fake;
};

void TestManagerBluetooth::initTestCase()
{
    QString why;
    // useBus fills why when it fails, and that text becomes the failure message instead of a bare
    // false.
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    // The environment is set before any ManagerRig is built, so every manager created later reads
    // its configuration from the temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home.filePath(QStringLiteral("runtime"))));
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config/zorvalinex"))));
    QFile map(m_home.filePath(QStringLiteral("config/zorvalinex/ports.conf")));
    QVERIFY(map.open(QIODevice::WriteOnly));
    // Maps COM3 to the scanner's address. The leading comment line must be tolerated by whatever
    // reads ports.conf, or COM3 would not be routed over Bluetooth.
    map.write("# the counter's scanner\nCOM3 = 00:11:22:33:44:55\n");
}

void TestManagerBluetooth::init()
{
    QString why;
    // A fresh daemon and adapter for each test. Scanners are added by the tests themselves, once
    // they have their own rig.
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
}

void TestManagerBluetooth::cleanup()
{
    m_fake.stop();
}

void TestManagerBluetooth::connectCommandAndLostLink()
{
    ManagerRig rig;
    QVERIFY(rig.startScanner({}));
    QVERIFY(m_fake.addScanner(Scanner, QStringLiteral("Wand 7")));
    // Ties the fake device to the simulator's pseudo-terminal. This needs startScanner first,
    // because devicePath comes from the running simulator.
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {Scanner, rig.scanner().devicePath()}));
    // Com3 is the entry ports.conf routes over Bluetooth, so this connection goes through the fake
    // daemon and not to a tty.
    QVERIFY(rig.connectTo(BluetoothCom));

    rig.click(QStringLiteral("Version"));
    QTRY_COMPARE(MessageBox::shownForTests().size(), 1);
    QCOMPARE(MessageBox::shownForTests().first().text, QStringLiteral("Version: TK4-MX V2.10"));
    // The simulator's log must hold exactly one frame: the Version request and nothing before it.
    QCOMPARE(rig.logAtLeast(1), QStringList{QStringLiteral("BA 05 39")});

    // The scanner goes: red, the port let go, and the lost link told as on a tty.
    rig.scanner().stop();
    QTRY_VERIFY(rig.isRed());
    QTRY_COMPARE(MessageBox::shownForTests().size(), 2);
    const MessageBox::Shown lost = MessageBox::shownForTests().last();
    QCOMPARE(lost.title, QStringLiteral("TK4-MX"));
    QVERIFY2(lost.text.contains(QStringLiteral("Com3 was lost")), qPrintable(lost.text));
    QVERIFY(rig.button(QStringLiteral("Connect"))->isEnabled());
    // Losing the link must also end the manager's registration with the fake daemon. QTRY is used
    // because the registration may go away after the indicator has turned red.
    QTRY_COMPARE(m_fake.registrations(), QStringList());
}

void TestManagerBluetooth::failedConnectShowsTheReason_data()
{
    QTest::addColumn<QString>("connectError"); // "name|message" for good; empty: out of reach
    QTest::addColumn<QString>("reason");
    // The empty connectError leaves no error name to split, so this row puts the device out of
    // reach instead.
    QTest::addRow("out of reach") << QString() << QStringLiteral("Wand 7 (00:11:22:33:44:55) is out of reach");
    // bluetoothd's passing answers, in words rather than as D-Bus errors.
    QTest::addRow("a connection under way")
        << QStringLiteral("org.bluez.Error.InProgress|In Progress")
        << QStringLiteral("Wand 7 (00:11:22:33:44:55) is busy with another Bluetooth connection");
    // InProgress and AlreadyConnected both map to the same busy wording, so only the row names
    // tell these rows apart.
    QTest::addRow("already connected, also after giving the link up")
        << QStringLiteral("org.bluez.Error.AlreadyConnected|Already Connected")
        << QStringLiteral("Wand 7 (00:11:22:33:44:55) is busy with another Bluetooth connection");
}

void TestManagerBluetooth::failedConnectShowsTheReason()
{
    QFETCH(QString, connectError);
    QFETCH(QString, reason);
    ManagerRig rig;
    QVERIFY(m_fake.addScanner(Scanner, QStringLiteral("Wand 7")));
    // For an empty column the device is marked out of reach. Otherwise the text is split at the
    // first '|': "org.bluez.Error.InProgress|In Progress" gives the name
    // "org.bluez.Error.InProgress" from section 0 and "In Progress" from section 1 onward.
    if (connectError.isEmpty())
        QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, true}));
    else
        QVERIFY(m_fake.ok(QStringLiteral("SetConnectError"),
                          {Scanner, connectError.section(u'|', 0, 0), connectError.section(u'|', 1)}));
    // The connect must fail while the scanner is unreachable or refusing, and the indicator must
    // stay red.
    QVERIFY(!rig.connectTo(BluetoothCom));
    QVERIFY(rig.isRed());
    QCOMPARE(MessageBox::shownForTests().size(), 1);
    const MessageBox::Shown shown = MessageBox::shownForTests().first();
    // The headline is the generic error. The operator-facing reason is carried only in the
    // informative text.
    QCOMPARE(shown.text, QStringLiteral("Com Port Error"));
    QVERIFY2(shown.informative.contains(reason), qPrintable(shown.informative));
    // The raw D-Bus error name must not reach the operator. Only the wording in reason may appear.
    QVERIFY2(!shown.informative.contains(QStringLiteral("org.bluez")), qPrintable(shown.informative));
    QVERIFY(rig.button(QStringLiteral("Connect"))->isEnabled());
}

void TestManagerBluetooth::scannerEntryStandsOutWithItsName()
{
    ManagerRig rig;
    QVERIFY(m_fake.addScanner(Scanner, QStringLiteral("Wand 7")));
    // "Combo1" is the object name of the port list.
    auto *ports = rig.window().findChild<QComboBox *>(QStringLiteral("Combo1"));
    // Opening the popup is what refreshes the entries; the tooltip may arrive later, which is why
    // the check below retries.
    ports->showPopup();
    // The address at once, the name as soon as bluetoothd gave it.
    QTRY_COMPARE(ports->itemData(BluetoothCom - 1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Wand 7 (00:11:22:33:44:55)"));
    // The Bluetooth entry is bold. Its neighbour Com4 at index BluetoothCom has no font role at
    // all, not merely a non-bold one.
    QVERIFY(ports->itemData(BluetoothCom - 1, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!ports->itemData(BluetoothCom, Qt::FontRole).isValid());
    ports->hidePopup();
    // Renamed in the desktop's settings: the list follows.
    QVERIFY(m_fake.ok(QStringLiteral("SetDeviceProperties"),
                      {Scanner, QVariantMap{{QStringLiteral("Alias"), QStringLiteral("Counter")}}}));
    QTRY_COMPARE(ports->itemData(BluetoothCom - 1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Counter (00:11:22:33:44:55)"));
    // Decorating and renaming the Bluetooth entry must leave the list at its 255 rows, Com1 to
    // Com255.
    QCOMPARE(ports->count(), 255);
}

QTEST_MAIN(TestManagerBluetooth)
#include "tst_managerbluetooth.moc"
