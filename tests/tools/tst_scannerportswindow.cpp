// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "downloadconfig.h"
#include "fakebluez.h"
#include "messagebox.h"
#include "scannerportswindow.h"
#include "scannersimulator.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Wand = QStringLiteral("00:11:22:33:44:55");
const QString Spare = QStringLiteral("AA:BB:CC:DD:EE:FF");

// The machine Check set-up looks at: empty folders for the ports, locks, udev and processes, Dravon's settings in
// root, a made-up user, and bluetoothd as the fake answers on the test's bus. Nothing of this machine is read.
SystemView madeUpMachine(const QTemporaryDir &root)
{
    SystemView view;
    for (const char *folder : {"dev", "lock", "udev", "proc", "comlocks"})
        QDir(root.path()).mkpath(QLatin1String(folder));
    view.ports = PortNaming::rfcomm(root.filePath(QStringLiteral("dev")));
    view.lockFolder = root.filePath(QStringLiteral("lock"));
    view.udevDataFolder = root.filePath(QStringLiteral("udev"));
    view.procFolder = root.filePath(QStringLiteral("proc"));
    view.comLockFolder = root.filePath(QStringLiteral("comlocks"));
    view.configLocations = {root.filePath(QStringLiteral("kovwiz.cfg"))};
    view.portMap = PortMap::load();
    view.bluetooth = BluetoothView::read(QDBusConnection::systemBus());
    view.user.name = QStringLiteral("op");
    view.user.uid = static_cast<uint>(::getuid()) + 1000;
    view.groupName = [](uint gid) { return QString::number(gid); };
    return view;
}

} // namespace

// The window "Scanner ports" against the fake bluetoothd: its list follows bluetoothd, and its buttons change
// ports.conf and test a scanner. Controls are found by their accessible names, as a person or a screen reader
// finds them.
class TestScannerPortsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listShowsPairedDevicesAndFollowsChanges();
    void everyNumberShownWithItsDevicesState();
    void assignAndRemoveKeepTheFile();
    void twoScannersFreeNumberAndFileFollowed();
    void testShowsTheReplyOrTheReason();
    void withoutBluetoothdTheWindowSaysSo();
    void checkSetUpShowsTheReportInAWindow();

private:
    QString userFile() const { return m_home.filePath(QStringLiteral("config/zorvalinex/ports.conf")); }
    template <typename T> T *control(ScannerPortsWindow &window, const QString &name);
    // The row of the device with this address; -1 when it is not listed.
    static int rowOf(QTableWidget *table, const QString &address);
    static QString cell(QTableWidget *table, int row, int column);
    QTemporaryDir m_home;
    FakeBluez m_fake;
};

template <typename T> T *TestScannerPortsWindow::control(ScannerPortsWindow &window, const QString &name)
{
    for (T *widget : window.findChildren<T *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible && accessible->text(QAccessible::Name) == name)
            return widget;
    }
    return nullptr;
}

int TestScannerPortsWindow::rowOf(QTableWidget *table, const QString &address)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 1) && table->item(row, 1)->text() == address)
            return row;
    return -1;
}

QString TestScannerPortsWindow::cell(QTableWidget *table, int row, int column)
{
    return row >= 0 && table->item(row, column) ? table->item(row, column)->text() : QString();
}

void TestScannerPortsWindow::initTestCase()
{
    QString why;
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    QVERIFY(FakeBluez::useHome(m_home));
    UucpLock::useFolderForTests(m_home.filePath(QStringLiteral("locks")));
    MessageBox::answerForTests();
}

void TestScannerPortsWindow::init()
{
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config/zorvalinex"))));
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Wand, QStringLiteral("Wand 7")));
}

void TestScannerPortsWindow::cleanup()
{
    m_fake.stop();
    QDir(m_home.filePath(QStringLiteral("config"))).removeRecursively();
}

void TestScannerPortsWindow::listShowsPairedDevicesAndFollowsChanges()
{
    QVERIFY(TestFiles::write(userFile(), "COM3 = 00:11:22:33:44:55\n"));
    // Known to bluetoothd but not paired: not a scanner to give a number to.
    QVERIFY(m_fake.addScanner(QStringLiteral("12:34:56:78:9A:BC"), QStringLiteral("Phone"), false, false));
    ScannerPortsWindow window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Scanner ports"));
    auto *table = control<QTableWidget>(window, QStringLiteral("Paired scanners"));
    QVERIFY(table);
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(cell(table, 0, 0), QStringLiteral("Wand 7"));
    QCOMPARE(cell(table, 0, 1), Wand);
    QCOMPARE(cell(table, 0, 2), QStringLiteral("yes"));
    QCOMPARE(cell(table, 0, 3), QStringLiteral("no"));
    QCOMPARE(cell(table, 0, 4), QStringLiteral("COM3"));

    // Paired meanwhile in the desktop's settings, without SPP yet: it comes, marked so.
    QVERIFY(m_fake.addScanner(Spare, QStringLiteral("Spare"), true, false));
    QTRY_COMPARE(rowOf(table, Spare), 0); // the list is by name
    QCOMPARE(cell(table, 0, 2), QStringLiteral("no"));
    // Its services resolved, then connected, then renamed: each shows as it happens.
    QVERIFY(m_fake.ok(QStringLiteral("SetDeviceProperties"),
                      {Spare, QVariantMap{{QStringLiteral("UUIDs"),
                                           QStringList{QStringLiteral("00001101-0000-1000-8000-00805f9b34fb")}}}}));
    QTRY_COMPARE(cell(table, rowOf(table, Spare), 2), QStringLiteral("yes"));
    QVERIFY(
        m_fake.ok(QStringLiteral("SetDeviceProperties"), {Spare, QVariantMap{{QStringLiteral("Connected"), true}}}));
    QTRY_COMPARE(cell(table, rowOf(table, Spare), 3), QStringLiteral("yes"));
    QVERIFY(m_fake.ok(QStringLiteral("SetDeviceProperties"),
                      {Spare, QVariantMap{{QStringLiteral("Alias"), QStringLiteral("Zone 9")}}}));
    QTRY_COMPARE(rowOf(table, Spare), 1);
    QCOMPARE(cell(table, 1, 0), QStringLiteral("Zone 9"));
    // Removed in the desktop's settings: gone from the list.
    QVERIFY(m_fake.ok(QStringLiteral("RemoveScanner"), {Spare}));
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(cell(table, 0, 1), Wand);
}

void TestScannerPortsWindow::everyNumberShownWithItsDevicesState()
{
    // COM4's scanner was never paired here (or was removed), COM5's device is unplugged: `list` names both, and so
    // must the window, which showed an empty table without the paired one.
    QVERIFY(
        TestFiles::write(userFile(), "COM3 = 00:11:22:33:44:55\nCOM4 = AA:BB:CC:DD:EE:FF\nCOM5 = /nowhere/ttyUSB9\n"));
    ScannerPortsWindow window;
    window.show();
    auto *table = control<QTableWidget>(window, QStringLiteral("Paired scanners"));
    QVERIFY(table);
    QTRY_COMPARE(table->rowCount(), 3);
    QCOMPARE(cell(table, 0, 1), Wand);
    QCOMPARE(cell(table, 0, 5), QStringLiteral("paired"));
    QCOMPARE(cell(table, 1, 1), Spare);
    QCOMPARE(cell(table, 1, 4), QStringLiteral("COM4"));
    QCOMPARE(cell(table, 1, 5), QStringLiteral("not paired: pair it in the Bluetooth settings"));
    QCOMPARE(cell(table, 2, 1), QStringLiteral("/nowhere/ttyUSB9"));
    QCOMPARE(cell(table, 2, 4), QStringLiteral("COM5"));
    QCOMPARE(cell(table, 2, 5), QStringLiteral("device file missing: plug the device in"));
    // Paired meanwhile: it joins the paired scanners, by name, with its number.
    QVERIFY(m_fake.addScanner(Spare, QStringLiteral("Spare")));
    QTRY_COMPARE(rowOf(table, Spare), 0);
    QCOMPARE(cell(table, 0, 4), QStringLiteral("COM4"));
    QCOMPARE(cell(table, 0, 5), QStringLiteral("paired"));
    QCOMPARE(table->rowCount(), 3);
    // The unplugged device's number can be taken back from the window.
    auto *remove = control<QPushButton>(window, QStringLiteral("Remove"));
    table->selectRow(2);
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(TestFiles::read(userFile()), QByteArray("COM3 = 00:11:22:33:44:55\nCOM4 = AA:BB:CC:DD:EE:FF\n"));
    QCOMPARE(table->rowCount(), 2);
    // Not cut to "00:11:22:33:…".
    const QAbstractItemView *view = table;
    for (int column : {1, 4, 5})
        QVERIFY2(table->columnWidth(column) >= view->sizeHintForColumn(column),
                 qPrintable(QStringLiteral("column %1: %2 < %3")
                                .arg(column)
                                .arg(table->columnWidth(column))
                                .arg(view->sizeHintForColumn(column))));
}

void TestScannerPortsWindow::assignAndRemoveKeepTheFile()
{
    QVERIFY(TestFiles::write(userFile(), "# shop floor\nCOM1 = /dev/ttyUSB0\n"));
    ScannerPortsWindow window;
    window.show();
    auto *table = control<QTableWidget>(window, QStringLiteral("Paired scanners"));
    auto *number = control<QSpinBox>(window, QStringLiteral("COM number"));
    auto *assign = control<QPushButton>(window, QStringLiteral("Assign"));
    auto *remove = control<QPushButton>(window, QStringLiteral("Remove"));
    QVERIFY(table && number && assign && remove);
    // The scanner, then the cradle's number.
    QTRY_COMPARE(table->rowCount(), 2);
    QCOMPARE(cell(table, 1, 1), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(!assign->isEnabled()); // nothing picked yet
    table->selectRow(0);
    QVERIFY(assign->isEnabled());
    QVERIFY(!remove->isEnabled()); // no number to take back
    number->setValue(7);
    QTest::mouseClick(assign, Qt::LeftButton);
    QCOMPARE(TestFiles::read(userFile()), QByteArray("# shop floor\nCOM1 = /dev/ttyUSB0\nCOM7 = 00:11:22:33:44:55\n"));
    QCOMPARE(cell(table, 0, 4), QStringLiteral("COM7"));

    // A scanner has one COM number: moving it asks first, as jobs set to the old one lose it. No keeps it as it was.
    MessageBox::answerForTests({MessageBox::Answer::No});
    number->setValue(3);
    QTest::mouseClick(assign, Qt::LeftButton);
    QCOMPARE(MessageBox::shownForTests().size(), 1);
    QCOMPARE(MessageBox::shownForTests().first().text,
             QStringLiteral("The scanner 00:11:22:33:44:55 is COM7 now. Make it COM3 instead? Programs and scheduled "
                            "downloads set to COM7 will no longer reach it."));
    QCOMPARE(TestFiles::read(userFile()), QByteArray("# shop floor\nCOM1 = /dev/ttyUSB0\nCOM7 = 00:11:22:33:44:55\n"));

    // COM1 is the cradle: taking it asks first, and moving the scanner asks too; its old number goes.
    MessageBox::answerForTests({MessageBox::Answer::Yes, MessageBox::Answer::Yes});
    number->setValue(1);
    QTest::mouseClick(assign, Qt::LeftButton);
    QCOMPARE(MessageBox::shownForTests().size(), 2);
    QCOMPARE(MessageBox::shownForTests().first().text,
             QStringLiteral("COM1 is /dev/ttyUSB0 now. Make it 00:11:22:33:44:55?"));
    QCOMPARE(TestFiles::read(userFile()), QByteArray("# shop floor\nCOM1 = 00:11:22:33:44:55\n"));
    QCOMPARE(table->rowCount(), 1);

    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(TestFiles::read(userFile()), QByteArray("# shop floor\n"));
    QCOMPARE(cell(table, 0, 4), QString());
    MessageBox::answerForTests();
}

void TestScannerPortsWindow::twoScannersFreeNumberAndFileFollowed()
{
    QVERIFY(TestFiles::write(userFile(), "COM1 = 00:11:22:33:44:55\n"));
    QVERIFY(m_fake.addScanner(Spare, QStringLiteral("Spare")));
    ScannerPortsWindow window;
    window.show();
    auto *table = control<QTableWidget>(window, QStringLiteral("Paired scanners"));
    auto *number = control<QSpinBox>(window, QStringLiteral("COM number"));
    auto *remove = control<QPushButton>(window, QStringLiteral("Remove"));
    QVERIFY(table && number && remove);
    QTRY_COMPARE(table->rowCount(), 2);
    // The second scanner is offered the first free number, not COM1, which the first one has.
    table->selectRow(rowOf(table, Spare));
    QCOMPARE(number->value(), 2);
    // Remove says which number goes: the picked scanner's, whatever the box says.
    table->selectRow(rowOf(table, Wand));
    QCOMPARE(remove->text(), QStringLiteral("Remove COM1"));
    QCOMPARE(QAccessible::queryAccessibleInterface(remove)->text(QAccessible::Name), QStringLiteral("Remove COM1"));
    // A change made in a terminal (zorvalinex-ports assign, which replaces the file) shows without reopening.
    QVERIFY(
        TestFiles::write(userFile() + QStringLiteral(".new"), "COM1 = 00:11:22:33:44:55\nCOM4 = AA:BB:CC:DD:EE:FF\n"));
    QVERIFY(::rename(QFile::encodeName(userFile() + QStringLiteral(".new")).constData(),
                     QFile::encodeName(userFile()).constData()) == 0);
    QTRY_COMPARE(cell(table, rowOf(table, Spare), 4), QStringLiteral("COM4"));
    QVERIFY(TestFiles::write(userFile(), "COM4 = AA:BB:CC:DD:EE:FF\n"));
    QTRY_COMPARE(cell(table, rowOf(table, Wand), 4), QString());
}

void TestScannerPortsWindow::testShowsTheReplyOrTheReason()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {Wand, sim.devicePath()}));
    QVERIFY(TestFiles::write(userFile(), "COM3 = 00:11:22:33:44:55\n"));
    ScannerPortsWindow window;
    window.show();
    auto *table = control<QTableWidget>(window, QStringLiteral("Paired scanners"));
    auto *test = control<QPushButton>(window, QStringLiteral("Test"));
    auto *result = control<QLabel>(window, QStringLiteral("Test result"));
    QVERIFY(table && test && result);
    QTRY_COMPARE(table->rowCount(), 1);
    table->selectRow(0);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect testPlace = test->geometry();
    const QRect tablePlace = table->geometry();
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(result->text(), QStringLiteral("Version: TK4-MX V2.10"));
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 39"), 5000));

    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Wand, true}));
    QTest::mouseClick(test, Qt::LeftButton);
    QVERIFY2(result->text().contains(QStringLiteral("is out of reach")), qPrintable(result->text()));
    QVERIFY(test->isEnabled());
    // The reason takes several lines, in the room kept for it: the list and the buttons stay where they were.
    window.layout()->activate();
    QCOMPARE(test->geometry(), testPlace);
    QCOMPARE(table->geometry(), tablePlace);
    const QRect needed = result->fontMetrics().boundingRect(result->contentsRect(), Qt::TextWordWrap, result->text());
    QVERIFY2(needed.height() <= result->contentsRect().height(), qPrintable(result->text()));
}

void TestScannerPortsWindow::withoutBluetoothdTheWindowSaysSo()
{
    m_fake.stop();
    ScannerPortsWindow window;
    window.show();
    auto *status = window.findChild<QLabel *>(QStringLiteral("status"));
    QTRY_VERIFY(status->isVisible());
    QVERIFY(status->text().contains(QStringLiteral("bluetoothd is not running")));
    // It comes back: the list fills.
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Wand, QStringLiteral("Wand 7")));
    auto *table = control<QTableWidget>(window, QStringLiteral("Paired scanners"));
    QTRY_COMPARE(table->rowCount(), 1);
    QTRY_VERIFY(!status->isVisible());
}

void TestScannerPortsWindow::checkSetUpShowsTheReportInAWindow()
{
    // Dravon's settings name COM3, and ports.conf gives COM3 the paired scanner.
    QVERIFY(TestFiles::write(userFile(), "COM3 = 00:11:22:33:44:55\n"));
    QTemporaryDir machine;
    DownloadConfig settings = DownloadConfig::wizardDefaults();
    settings.ComPort = "Com-3";
    QVERIFY(writeConfigFile(machine.filePath(QStringLiteral("kovwiz.cfg")), settings));
    ScannerPortsWindow window;
    window.setSystemViewSource([&machine] { return madeUpMachine(machine); });
    window.show();
    auto *checkSetUp = window.findChild<QPushButton *>(QStringLiteral("Check set-up"));
    QVERIFY(checkSetUp);
    QTest::mouseClick(checkSetUp, Qt::LeftButton);
    // The check runs beside the window: the report comes when it is done.
    QTRY_VERIFY(window.findChild<QDialog *>(QStringLiteral("SetupCheck")));
    auto *report = window.findChild<QDialog *>(QStringLiteral("SetupCheck"));
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QCOMPARE(report->windowTitle(), QStringLiteral("Set-up check"));
    auto *verdict = report->findChild<QLabel *>(QStringLiteral("verdict"));
    auto *text = report->findChild<QPlainTextEdit *>(QStringLiteral("report"));
    QVERIFY(verdict && text);
    QVERIFY(text->isReadOnly());
    QCOMPARE(verdict->text(),
             QStringLiteral("A download could start: Dravon's port COM 3 (Bluetooth 00:11:22:33:44:55) is "
                            "paired, offers SPP, its adapter is on and no program of the suite holds "
                            "it."));
    // The verdict on top, then the report as zorvalinex-check prints it, section by section.
    QVERIFY(verdict->geometry().bottom() < text->geometry().top());
    const QString shown = text->toPlainText();
    const QStringList lines = shown.split(QLatin1Char('\n'));
    qsizetype line = -1;
    for (const char *title : {"Settings", "Bluetooth", "ModemManager", "Result"}) {
        line = lines.indexOf(QLatin1String(title), line + 1);
        QVERIFY2(line >= 0,
                 qPrintable(QStringLiteral("no section %1 in its place:\n%2").arg(QLatin1String(title), shown)));
    }

    // Pressed again after the machine changed: the same window, with a new report, not the first one kept.
    m_fake.stop();
    QTest::mouseClick(checkSetUp, Qt::LeftButton);
    QTRY_VERIFY2(verdict->text().startsWith(QStringLiteral("Dravon could not start a download:")),
                 qPrintable(verdict->text()));
    QCOMPARE(window.findChildren<QDialog *>().size(), 1);
    QVERIFY(report->isVisible());
    QVERIFY2(verdict->text().contains(QStringLiteral("bluetoothd")), qPrintable(verdict->text()));

    auto *close = report->findChild<QPushButton *>(QStringLiteral("Close"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!report->isVisible());
    QVERIFY(window.isVisible());
    // Left open when Scanner ports closes, it would keep the program running.
    QTest::mouseClick(checkSetUp, Qt::LeftButton);
    QTRY_VERIFY(report->isVisible());
    window.close();
    QVERIFY(!report->isVisible());
}

QTEST_MAIN(TestScannerPortsWindow)
#include "tst_scannerportswindow.moc"
