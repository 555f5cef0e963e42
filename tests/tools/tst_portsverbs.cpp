// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakebluez.h"
#include "scannerports.h"
#include "scannersimulator.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Wand and Spare are the two scanners init gives the fake bluetoothd: Wand as "Wand 7", Spare as
// "Spare", added paired but without SPP, which the list and test cases below expect.
const QString Wand = QStringLiteral("00:11:22:33:44:55");
const QString Spare = QStringLiteral("AA:BB:CC:DD:EE:FF");

// The outcome of one verb: status stays -1 unless runVerb returns, and out and err hold what it
// wrote to each stream.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the verb in this process, as zorvalinex-ports would, so the fake bus and lock folder set up
// in initTestCase apply; both streams are flushed before returning, since QTextStream buffers and
// the strings could otherwise be short of the last lines.
Run verb(const QStringList &arguments)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = runVerb(arguments, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace

// zorvalinex-ports without a window: list, assign, remove and test, with their exit statuses.
class TestPortsVerbs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listNamesEveryEntryThenTheRest();
    void assignAndRemoveKeepComments();
    void wrongArguments_data();
    void wrongArguments();
    void removeOfASiteEntryIsRefused();
    void testPrintsTheReplyOrTheReason();

private:
    QString userFile() const { return m_home.filePath(QStringLiteral("config/zorvalinex/ports.conf")); }
    QTemporaryDir m_home;
    FakeBluez m_fake;
};

// Set once for all cases: the fake bus, a site config folder under the temporary home (read
// through XDG_CONFIG_DIRS, used by removeOfASiteEntryIsRefused), the fake's home and a lock
// folder, so no real file of the machine is read or changed.
void TestPortsVerbs::initTestCase()
{
    QString why;
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home.filePath(QStringLiteral("site"))));
    QVERIFY(FakeBluez::useHome(m_home));
    UucpLock::useFolderForTests(m_home.filePath(QStringLiteral("locks")));
}

// Each case starts with a fresh fake bluetoothd holding one adapter and the two scanners, and an
// existing but empty config folder.
void TestPortsVerbs::init()
{
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config/zorvalinex"))));
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Wand, QStringLiteral("Wand 7")));
    QVERIFY(m_fake.addScanner(Spare, QStringLiteral("Spare"), true, false));
}

// Removing config and site leaves each case without any ports.conf; wrongArguments relies on the
// user file being absent to show that no verb wrote it.
void TestPortsVerbs::cleanup()
{
    m_fake.stop();
    QDir(m_home.filePath(QStringLiteral("config"))).removeRecursively();
    QDir(m_home.filePath(QStringLiteral("site"))).removeRecursively();
}

// Entries come out in file order: a device path as it stands, a known address with its alias and
// state, an address bluetoothd lacks marked unknown, and then the paired devices that have no COM
// number.
void TestPortsVerbs::listNamesEveryEntryThenTheRest()
{
    QVERIFY(
        TestFiles::write(userFile(), "COM2 = /dev/ttyUSB0\nCOM3 = 00:11:22:33:44:55\nCOM9 = 12:34:56:78:9A:BC\nbad\n"));
    // Only Connected changes, so COM3's line reads "connected" while Spare stays "not connected".
    QVERIFY(m_fake.ok(QStringLiteral("SetDeviceProperties"), {Wand, QVariantMap{{QStringLiteral("Connected"), true}}}));
    const Run run = verb({QStringLiteral("list")});
    QCOMPARE(run.status, 0);
    QCOMPARE(
        run.out.split(u'\n', Qt::SkipEmptyParts),
        (QStringList{QStringLiteral("COM2 = /dev/ttyUSB0"),
                     QStringLiteral("COM3 = 00:11:22:33:44:55  \"Wand 7\"  paired, SPP, connected"),
                     QStringLiteral("COM9 = 12:34:56:78:9A:BC  (unknown to bluetoothd)"),
                     QStringLiteral("no COM number: AA:BB:CC:DD:EE:FF  \"Spare\"  paired, no SPP, not connected")}));
    // The line passed over is named, on the error stream.
    QVERIFY2(run.err.contains(QStringLiteral("line 4 is passed over: bad")), qPrintable(run.err));

    // Without bluetoothd the entries are still listed, and the reason is given.
    m_fake.stop();
    const Run alone = verb({QStringLiteral("list")});
    QCOMPARE(alone.status, 0);
    // Three lines, COM2, COM3 and COM9: the line for Spare needs bluetoothd, so it goes, while the
    // status stays 0.
    QCOMPARE(alone.out.split(u'\n', Qt::SkipEmptyParts).size(), 3);
    QVERIFY(alone.err.contains(QStringLiteral("bluetoothd is not running")));
}

void TestPortsVerbs::assignAndRemoveKeepComments()
{
    // The comment line and the unparsed line must survive every change below.
    QVERIFY(TestFiles::write(userFile(), "# our scanners\nCOM2 = /dev/ttyUSB0 # the cradle\nsomething else\n"));
    Run run = verb({QStringLiteral("assign"), QStringLiteral("3"), QStringLiteral("00:11:22:33:44:55")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("COM3 = 00:11:22:33:44:55\n"));
    // The lower-case address is stored upper-case; COM2's path and its trailing comment are
    // replaced in place, while the new COM3 went to the end.
    run = verb({QStringLiteral("assign"), QStringLiteral("2"), QStringLiteral("aa:bb:cc:dd:ee:ff")});
    QCOMPARE(run.status, 0);
    QCOMPARE(TestFiles::read(userFile()),
             QByteArray("# our scanners\nCOM2 = AA:BB:CC:DD:EE:FF\nsomething else\nCOM3 = 00:11:22:33:44:55\n"));
    run = verb({QStringLiteral("remove"), QStringLiteral("2")});
    QCOMPARE(run.status, 0);
    QCOMPARE(TestFiles::read(userFile()), QByteArray("# our scanners\nsomething else\nCOM3 = 00:11:22:33:44:55\n"));
    // Removing a number that has no entry is refused with status 2, not the 1 of wrong arguments.
    run = verb({QStringLiteral("remove"), QStringLiteral("2")});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("COM2 has no entry")));
    // A scanner has one COM number: a second one for the same scanner is refused, in any spelling of its address.
    run = verb({QStringLiteral("assign"), QStringLiteral("4"), QStringLiteral("00:11:22:33:44:55")});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("the scanner 00:11:22:33:44:55 is COM3 already")), qPrintable(run.err));
    QCOMPARE(TestFiles::read(userFile()), QByteArray("# our scanners\nsomething else\nCOM3 = 00:11:22:33:44:55\n"));
    // Its own number again is no second one.
    run = verb({QStringLiteral("assign"), QStringLiteral("3"), QStringLiteral("00:11:22:33:44:55")});
    QCOMPARE(run.status, 0);
}

// Every row must end with status 1 and the quoted message; 0 and 256 show the COM numbers accepted
// lie between them.
void TestPortsVerbs::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::addRow("unknown verb") << QStringList{QStringLiteral("bind"), QStringLiteral("1")}
                                  << QStringLiteral("wrong arguments");
    QTest::addRow("assign without value")
        << QStringList{QStringLiteral("assign"), QStringLiteral("1")} << QStringLiteral("wrong arguments");
    QTest::addRow("number 0") << QStringList{QStringLiteral("remove"), QStringLiteral("0")}
                              << QStringLiteral("\"0\" is no COM number");
    QTest::addRow("number 256") << QStringList{QStringLiteral("test"), QStringLiteral("256")}
                                << QStringLiteral("\"256\" is no COM number");
    QTest::addRow("relative device") << QStringList{QStringLiteral("assign"), QStringLiteral("1"),
                                                    QStringLiteral("ttyUSB0")}
                                     << QStringLiteral("neither a Bluetooth address");
}

void TestPortsVerbs::wrongArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = verb(arguments);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY(!QFile::exists(userFile()));
}

// The entry lives only in the site file; removing it is refused with status 2 and the message
// names that file's path.
void TestPortsVerbs::removeOfASiteEntryIsRefused()
{
    const QString site = m_home.filePath(QStringLiteral("site/zorvalinex/ports.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(site).absolutePath()));
    QVERIFY(TestFiles::write(site, "COM4 = 00:11:22:33:44:55\n"));
    const Run run = verb({QStringLiteral("remove"), QStringLiteral("4")});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("site-wide file %1").arg(site)), qPrintable(run.err));
}

// Statuses: 0 with the scanner's reply on out, 3 when the Bluetooth connection cannot be made, 4
// when it is made but no reply comes.
void TestPortsVerbs::testPrintsTheReplyOrTheReason()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {Wand, sim.devicePath()}));
    QVERIFY(TestFiles::write(userFile(), "COM3 = 00:11:22:33:44:55\nCOM4 = AA:BB:CC:DD:EE:FF\n"));
    Run run = verb({QStringLiteral("test"), QStringLiteral("3")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("Version: TK4-MX V2.10\n"));
    // The simulator must have received this frame within 5000 ms, so the reply came from a real
    // exchange on its device.
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 39"), 5000));

    // COM4 is Spare, which has no SPP service.
    run = verb({QStringLiteral("test"), QStringLiteral("4")});
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(QStringLiteral("offers no SPP service")), qPrintable(run.err));

    // bluetoothd busy with the desktop's own connection: a reason in words, not the D-Bus error.
    QVERIFY(m_fake.ok(QStringLiteral("SetConnectErrorFor"),
                      {Wand, QStringLiteral("org.bluez.Error.InProgress"), QStringLiteral("In Progress"), 1u}));
    run = verb({QStringLiteral("test"), QStringLiteral("3")});
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(QStringLiteral("is busy with another Bluetooth connection")) &&
                 !run.err.contains(QStringLiteral("org.bluez")),
             qPrintable(run.err));

    // Connected, but nobody answers: the scanner's end stays with the fake.
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {Wand, QString()}));
    run = verb({QStringLiteral("test"), QStringLiteral("3")});
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(QStringLiteral("did not answer")), qPrintable(run.err));
}

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPortsVerbs)
#include "tst_portsverbs.moc"
