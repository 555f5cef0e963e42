// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio.h"
#include "portmap.h"
#include "serialport.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Lets PortTarget travel in QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(PortTarget)

namespace {

// Builds the expected value for a line whose value is a Bluetooth address, in the exact text the
// parser should keep.
PortTarget bluetooth(const char *address)
{
    return {PortTarget::Kind::Bluetooth, QString::fromLatin1(address)};
}

// Builds the expected value for a line whose value is a device path.
PortTarget device(const char *path)
{
    return {PortTarget::Kind::Device, QString::fromLatin1(path)};
}

} // namespace

// ports.conf: which scanner or device a COM number stands for, read and written without losing a line.
class TestPortMap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void badLinesAreNamedNotFatal_data();
    void badLinesAreNamedNotFatal();
    void assignAndRemoveKeepOtherLines_data();
    void assignAndRemoveKeepOtherLines();
    void writeRenamesOverTheOldFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void userEntryWinsOverSite();
    void onlyAPlainFileIsRead_data();
    void onlyAPlainFileIsRead();
    void resolveOrder();
    void mappedDevicesArePresent();

private:
    void writeFile(const QString &path, const QByteArray &bytes);
    QTemporaryDir m_dir;
    QString m_user;
    QString m_site;
};

// Points the user and site config folders at temporary ones, so PortMap::load reads only files
// these tests write. XDG_CONFIG_DIRS lists site1 before site2, so m_site is the first site file.
// SPP_PORTS_DIR is cleared because resolvePort and the device listing consult it.
void TestPortMap::init()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("site1")) + QLatin1Char(':') +
                                                 m_dir.filePath(QStringLiteral("site2"))));
    qunsetenv("SPP_PORTS_DIR");
    m_user = m_dir.filePath(QStringLiteral("home/zorvalinex/ports.conf"));
    m_site = m_dir.filePath(QStringLiteral("site1/zorvalinex/ports.conf"));
}

// Only the config folders are removed: m_dir itself lives for the whole run, and a ports.conf left
// by one test would otherwise be read by the next.
void TestPortMap::cleanup()
{
    for (const QString &folder : {QStringLiteral("home"), QStringLiteral("site1"), QStringLiteral("site2")})
        QDir(m_dir.filePath(folder)).removeRecursively();
}

// Makes the parent folders first, because every test starts with an empty tree after cleanup.
void TestPortMap::writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The rows show the parse rules. Addresses are upper-cased. The COM key is matched in any case,
// with or without blanks. A trailing # comment is dropped. A missing final newline and CR LF
// endings are accepted. For a repeated number the first line counts.
void TestPortMap::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<PortTarget>("expected");

    QTest::addRow("address") << QByteArray("COM3 = 00:11:22:33:44:55\n") << 3 << bluetooth("00:11:22:33:44:55");
    // Lower-case hex is stored upper-case, so both spellings compare as the same scanner.
    QTest::addRow("address in lower case is one scanner")
        << QByteArray("COM3 = aa:bb:cc:dd:ee:0f\n") << 3 << bluetooth("AA:BB:CC:DD:EE:0F");
    QTest::addRow("key in any case, no blanks")
        << QByteArray("com12=/dev/serial/by-id/usb-cradle\n") << 12 << device("/dev/serial/by-id/usb-cradle");
    QTest::addRow("comment after the value")
        << QByteArray("COM1 = 00:11:22:33:44:55   # the warehouse scanner\n") << 1 << bluetooth("00:11:22:33:44:55");
    QTest::addRow("last line without newline")
        << QByteArray("# c\n\nCOM255 = /dev/ttyUSB0") << 255 << device("/dev/ttyUSB0");
    QTest::addRow("CR LF file") << QByteArray("COM2 = 00:11:22:33:44:55\r\n") << 2 << bluetooth("00:11:22:33:44:55");
    QTest::addRow("first of two entries counts")
        << QByteArray("COM4 = /dev/ttyUSB0\nCOM4 = /dev/ttyUSB1\n") << 4 << device("/dev/ttyUSB0");
}

// Parses bytes directly, without touching any file. target returns an empty value for an unmapped
// number, so it is checked before being dereferenced.
void TestPortMap::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(int, number);
    QFETCH(PortTarget, expected);
    PortMapFile file;
    file.parse(text);
    const auto target = file.target(number);
    QVERIFY(target);
    QCOMPARE(*target, expected);
}

void TestPortMap::badLinesAreNamedNotFatal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("badLine");
    QTest::addColumn<int>("kind");

    const auto unreadable = static_cast<int>(PortMapProblem::Kind::Unreadable);
    QTest::addRow("no equals sign") << QByteArray("COM1 00:11:22:33:44:55\n") << 1 << unreadable;
    QTest::addRow("key is not COM") << QByteArray("PORT1 = /dev/ttyUSB0\n") << 1 << unreadable;
    QTest::addRow("relative path") << QByteArray("COM1 = ttyUSB0\n") << 1 << unreadable;
    QTest::addRow("short address") << QByteArray("# x\nCOM1 = 00:11:22:33:44\n") << 2 << unreadable;
    QTest::addRow("empty value") << QByteArray("COM1 =\n") << 1 << unreadable;
    QTest::addRow("number 0") << QByteArray("COM0 = /dev/ttyUSB0\n") << 1
                              << static_cast<int>(PortMapProblem::Kind::NumberOutOfRange);
    QTest::addRow("number 256") << QByteArray("\n\nCOM256 = /dev/ttyUSB0\n") << 3
                                << static_cast<int>(PortMapProblem::Kind::NumberOutOfRange);
    QTest::addRow("same number twice") << QByteArray("COM7 = /dev/a\ncom7 = /dev/b\n") << 2
                                       << static_cast<int>(PortMapProblem::Kind::Duplicate);
}

// Each bad text gets a valid COM9 line appended. Exactly one problem must be recorded, naming the
// user file and the right line, while COM9 is still mapped.
void TestPortMap::badLinesAreNamedNotFatal()
{
    QFETCH(QByteArray, text);
    QFETCH(int, badLine);
    QFETCH(int, kind);
    // A good line after the bad one still counts.
    writeFile(m_user, text + "COM9 = /dev/ttyACM0\n");
    const PortMap map = PortMap::load();
    QCOMPARE(map.problems().size(), 1);
    QCOMPARE(map.problems().first().line, badLine);
    QCOMPARE(static_cast<int>(map.problems().first().kind), kind);
    QCOMPARE(map.problems().first().file, m_user);
    QCOMPARE(map.target(9), device("/dev/ttyACM0"));
}

// An empty value means remove. The expected bytes show that every line not touched keeps its exact
// text, including comments, blank lines and lines the parser cannot read.
void TestPortMap::assignAndRemoveKeepOtherLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("value"); // empty: remove

    const QByteArray kept = "# scanners of the store\nCOM1 = 00:11:22:33:44:55 # till\n\nnonsense line\n";
    // The new entry goes at the end, its address written upper-case.
    QTest::addRow("assign appends, comments and unknown lines stay") << kept << kept + "COM2 = AA:BB:CC:DD:EE:FF\n"
                                                                     << 2 << QStringLiteral("aa:bb:cc:dd:ee:ff");
    // The replaced line is rewritten whole, so its trailing "# till" comment goes with it.
    QTest::addRow("assign replaces the entry where it stands")
        << kept << QByteArray("# scanners of the store\nCOM1 = /dev/ttyUSB0\n\nnonsense line\n") << 1
        << QStringLiteral("/dev/ttyUSB0");
    QTest::addRow("assign drops a later duplicate")
        << QByteArray("COM3 = /dev/a\n# mid\nCOM3 = /dev/b\n") << QByteArray("COM3 = /dev/c\n# mid\n") << 3
        << QStringLiteral("/dev/c");
    QTest::addRow("remove takes only that number") << kept + "COM2 = /dev/x\n" << kept << 2 << QString();
    // Removing only the first of two entries would let the second one take effect on the next
    // read.
    QTest::addRow("remove takes duplicates too, so no old entry comes back")
        << QByteArray("COM3 = /dev/a\nCOM3 = /dev/b\n# end\n") << QByteArray("# end\n") << 3 << QString();
    // An empty file gets an explanatory comment line before the first entry.
    QTest::addRow("new file gets a comment that explains it")
        << QByteArray()
        << QByteArray("# COM numbers of scanners: COM<n> = <Bluetooth address or device path> (see "
                      "zorvalinex-ports)\nCOM5 = 00:11:22:33:44:55\n")
        << 5 << QStringLiteral("00:11:22:33:44:55");
}

// PortTarget::fromText must accept every non-empty value in the rows, since its result is
// dereferenced unchecked. remove returns true here because each remove row has the number present.
void TestPortMap::assignAndRemoveKeepOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, number);
    QFETCH(QString, value);
    PortMapFile file;
    file.parse(before);
    if (value.isEmpty())
        QVERIFY(file.remove(number));
    else
        file.assign(number, *PortTarget::fromText(value));
    QCOMPARE(file.toBytes(), after);
}

// read returns true for a file that does not exist yet; write then creates the missing folders.
// The rights are set to 0640 by hand to check that a rewrite keeps them.
void TestPortMap::writeRenamesOverTheOldFile()
{
    // Nothing exists yet: the folder is made.
    PortMapFile file(m_user);
    QVERIFY(file.read());
    file.assign(1, bluetooth("00:11:22:33:44:55"));
    QVERIFY(file.write());
    QVERIFY(QFile::exists(m_user));
    QVERIFY(::chmod(QFile::encodeName(m_user).constData(), 0640) == 0);
    struct stat before = {};
    QVERIFY(::stat(QFile::encodeName(m_user).constData(), &before) == 0);

    PortMapFile again(m_user);
    QVERIFY(again.read());
    QCOMPARE(again.target(1), bluetooth("00:11:22:33:44:55"));
    again.remove(1);
    QVERIFY(again.write());
    struct stat after = {};
    QVERIFY(::stat(QFile::encodeName(m_user).constData(), &after) == 0);
    // A new file took the old one's place (a reader never sees half a file), with the old one's rights.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode & 0777, 0640u);
    QVERIFY(!TestFiles::read(m_user).contains("COM1"));
}

// Each row gives a way to make the write fail and the system error text that write must report.
void TestPortMap::failedWriteKeepsTheOldFile_data()
{
    // A folder without write permission would not stop the superuser the tests may run as.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("why");
    QTest::addRow("disk full") << QStringLiteral("disk") << QStringLiteral("No space left on device");
    QTest::addRow("a folder in the file's place") << QStringLiteral("folder") << QStringLiteral("Is a directory");
}

// In the folder row, a directory takes the path of ports.conf, so there is no old file to compare.
// The disk room limit is set only around the write.
void TestPortMap::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, blocker);
    QFETCH(QString, why);
    const QByteArray old = "# mine\nCOM1 = 00:11:22:33:44:55\n";
    if (blocker == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(m_user));
    else
        writeFile(m_user, old);
    PortMapFile file(m_user);
    file.parse(old);
    file.assign(2, device("/dev/ttyUSB0"));
    if (blocker == QLatin1String("disk"))
        setDiskRoomForTests(5);
    QString error;
    const bool written = file.write(&error);
    // The limit is lifted before any check, because a failing QVERIFY returns at once and would
    // leave it in force for later tests.
    setDiskRoomForTests(-1);
    QVERIFY(!written);
    QCOMPARE(error, why);
    if (blocker == QLatin1String("disk"))
        QCOMPARE(TestFiles::read(m_user), old);
    // No temporary file may be left next to ports.conf after the failed write; in the folder row,
    // ports.conf is the directory itself.
    QCOMPARE(QDir(QFileInfo(m_user).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("ports.conf")});
}

// The user file, site1 and site2 all map overlapping numbers. Each number is taken from the first
// file that has it, so three entries result, and the first one comes from the user file.
void TestPortMap::userEntryWinsOverSite()
{
    writeFile(m_user, "COM1 = 00:11:22:33:44:55\n");
    writeFile(m_site, "COM1 = /dev/ttyUSB0\nCOM2 = AA:BB:CC:DD:EE:FF\n");
    writeFile(m_dir.filePath(QStringLiteral("site2/zorvalinex/ports.conf")), "COM2 = /dev/x\nCOM3 = /dev/y\n");
    const PortMap map = PortMap::load();
    QCOMPARE(map.target(1), bluetooth("00:11:22:33:44:55"));
    // The first folder of XDG_CONFIG_DIRS wins over the later ones.
    QCOMPARE(map.target(2), bluetooth("AA:BB:CC:DD:EE:FF"));
    QCOMPARE(map.target(3), device("/dev/y"));
    QCOMPARE(map.entries().size(), 3);
    QCOMPARE(map.entries().first().file, m_user);
}

// Each row gives something unfit for reading placed at the user file's path, and the reason read
// must give for it.
void TestPortMap::onlyAPlainFileIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A reader of a named pipe waits until someone writes; /dev/zero never ends.
    QTest::addRow("named pipe hangs the program") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
    QTest::addRow("link to /dev/zero fills the memory")
        << QStringLiteral("zero") << QStringLiteral("not a regular file");
    QTest::addRow("huge file read whole") << QStringLiteral("huge") << QStringLiteral("larger than 64 KiB");
    QTest::addRow("folder in the file's place") << QStringLiteral("folder") << QStringLiteral("not a regular file");
}

// The huge row is a valid first line followed by 64 KiB of '#', just over the limit, so even its
// valid COM1 line must not be used. Only a regular file of allowed size is read at all.
void TestPortMap::onlyAPlainFileIsRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(QFileInfo(m_user).absolutePath()));
    if (kind == QLatin1String("fifo"))
        QVERIFY(TestFiles::makeFifo(m_user));
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_user));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(m_user));
    else
        writeFile(m_user, "COM1 = /dev/ttyUSB0\n" + QByteArray(64 * 1024, '#'));
    writeFile(m_site, "COM2 = 00:11:22:33:44:55\n");
    PortMapFile file(m_user);
    QString why;
    QVERIFY(!file.read(&why));
    QCOMPARE(why, reason);
    QVERIFY(file.entries().isEmpty());
    // Named, and the site-wide entries still count.
    const PortMap map = PortMap::load();
    // load reports each unreadable file as "path: reason" and goes on to the site file, which
    // still supplies COM2.
    QCOMPARE(map.unreadable(), QStringList{QStringLiteral("%1: %2").arg(m_user, reason)});
    QVERIFY(!map.target(1));
    QCOMPARE(map.target(2), bluetooth("00:11:22:33:44:55"));
}

// With no entry and no SPP_PORTS_DIR, COM n falls back to /dev/rfcomm(n-1). With SPP_PORTS_DIR
// set, an unmapped number becomes <folder>/COM<n>, while a ports.conf entry still takes
// precedence.
void TestPortMap::resolveOrder()
{
    writeFile(m_user, "COM2 = 00:11:22:33:44:55\n");
    QCOMPARE(resolvePort(1), device("/dev/rfcomm0"));
    QCOMPARE(resolvePort(2), bluetooth("00:11:22:33:44:55"));
    qputenv("SPP_PORTS_DIR", QFile::encodeName(m_dir.path()));
    QCOMPARE(resolvePort(1).value, m_dir.path() + QStringLiteral("/COM1"));
    // The entry still wins over the ports folder.
    QCOMPARE(resolvePort(2), bluetooth("00:11:22:33:44:55"));
    // For a Bluetooth entry the device name is the address itself.
    QCOMPARE(SerialPort::deviceNameFor(2), QStringLiteral("00:11:22:33:44:55"));
}

// The folder holds COM1 and COM2, and ports.conf maps COM2, COM7 and COM8. Only 1 and 7 are
// expected, in ascending order: COM2 now names an address instead of the folder's file, and COM8's
// path does not exist.
void TestPortMap::mappedDevicesArePresent()
{
    const QString ports = m_dir.filePath(QStringLiteral("ports"));
    QVERIFY(QDir().mkpath(ports));
    qputenv("SPP_PORTS_DIR", QFile::encodeName(ports));
    const QString cradle = m_dir.filePath(QStringLiteral("cradle"));
    writeFile(cradle, {});
    writeFile(ports + QStringLiteral("/COM1"), {});
    writeFile(ports + QStringLiteral("/COM2"), {});
    // COM2 of the folder is hidden by the entry; COM7 is a cradle that exists; COM8's device does not.
    writeFile(m_user,
              QStringLiteral("COM2 = 00:11:22:33:44:55\nCOM7 = %1\nCOM8 = /nowhere/tty\n").arg(cradle).toUtf8());
    QCOMPARE(SerialPort::presentPortNumbers(), (QList<int>{1, 7}));
}

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
