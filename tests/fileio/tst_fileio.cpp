// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Lets FileKind serve as a data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(FileKind)

namespace {

// Gives "<missing>" when the file cannot be opened, so an absent file is told apart from an empty
// one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the file opened and every byte went in.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Whatever the helper wrote aside must be gone again, whether the replacement worked or not.
QStringList entries(const QString &folder)
{
    // Hidden and system entries are included, so a dot-named file left aside or a leftover pipe
    // still shows up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestFileIo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writeAllWritesBothPartsInOrder();
    void fullDiskStopsTheWriteWhereTheRoomEnds();

    void openRegularFileRefusesWhatIsNoFile_data();
    void openRegularFileRefusesWhatIsNoFile();
    void openReportsTheSystemsError();

    void replaceFileWritesExactBytes();
    void replaceFileKeepsPermissionsOfTheFileItReplaces();
    void replaceFileFollowsALink();
    void fullDiskNeverReplacesAGoodFile_data();
    void fullDiskNeverReplacesAGoodFile();
    void replaceFileRefusesAFolder();

    void createNewFileClaimsAFreeName();
    void createNewFileNeverTakesAName_data();
    void createNewFileNeverTakesAName();
    void createNewFileWhereNoFileCanBe_data();
    void createNewFileWhereNoFileCanBe();
    void fullDiskGivesTheNewNameBack_data();
    void fullDiskGivesTheNewNameBack();

    void folderOfAPath_data();
    void folderOfAPath();

private:
    // A fresh folder per test: a test sees exactly the files it made.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// A new folder for each test replaces the last one, whose destructor removes it; -1 lifts any
// limited disk room a test set.
void TestFileIo::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    setDiskRoomForTests(-1);
}

void TestFileIo::cleanup()
{
    // A failed check returns from the test before its own reset, so the limit is lifted again here
    // for the next test.
    setDiskRoomForTests(-1);
}

void TestFileIo::writeAllWritesBothPartsInOrder()
{
    const QString path = m_folder->filePath(QStringLiteral("both"));
    const int fd = openRetrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC);
    QVERIFY(fd >= 0);
    // The two parts go out one after the other, and written counts the bytes of both: 3 plus 2 is
    // 5.
    const WriteResult result = writeAll(fd, "ABC", "\r\n");
    QCOMPARE(closeReporting(fd), 0);
    QVERIFY(result.ok());
    QCOMPARE(result.written, 5);
    QCOMPARE(contents(path), QByteArray("ABC\r\n"));
}

void TestFileIo::fullDiskStopsTheWriteWhereTheRoomEnds()
{
    const QString path = m_folder->filePath(QStringLiteral("full"));
    const int fd = openRetrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC);
    QVERIFY(fd >= 0);
    // With room for 4 bytes, "ABC" fits and only the "\r" of "\r\n" follows, so the result reports
    // ENOSPC after 4 bytes.
    setDiskRoomForTests(4);
    const WriteResult cut = writeAll(fd, "ABC", "\r\n");
    QCOMPARE(cut.error, ENOSPC);
    QCOMPARE(cut.written, 4);
    setDiskRoomForTests(-1);
    // Once the limit is lifted, a write on the same descriptor carries on after those 4 bytes,
    // giving "ABC\rD".
    QVERIFY(writeAll(fd, "D").ok());
    ::close(fd);
    QCOMPARE(contents(path), QByteArray("ABC\rD"));
}

void TestFileIo::openRegularFileRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<int>("error");
    // Without O_NONBLOCK these two rows would hang the test for ever: a pipe nobody reads, or one with a reader.
    QTest::addRow("named pipe without a reader never waits") << QStringLiteral("fifo") << FileKind::Pipe << 0;
    // The reader opens with O_NONBLOCK so that opening it does not wait for a writer itself.
    QTest::addRow("named pipe with a reader") << QStringLiteral("read fifo") << FileKind::Pipe << 0;
    // A device is refused by its kind, with no system error.
    QTest::addRow("device") << QStringLiteral("/dev/null") << FileKind::Device << 0;
    // A folder fails in the open call itself: the kind stays Regular and the error is the system's
    // EISDIR.
    QTest::addRow("folder, in the system's words") << QStringLiteral("folder") << FileKind::Regular << EISDIR;
}

void TestFileIo::openRegularFileRefusesWhatIsNoFile()
{
    QFETCH(QString, what);
    QFETCH(FileKind, kind);
    QFETCH(int, error);
    QString path = what;
    int reader = -1;
    if (what.endsWith(QLatin1String("fifo"))) {
        path = m_folder->filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (what.startsWith(QLatin1String("read")))
            reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    } else if (what == QLatin1String("folder")) {
        path = m_folder->filePath(what);
        QVERIFY(QDir().mkdir(path));
    }
    const OpenedFile opened = openRegularFile(QFile::encodeName(path), O_WRONLY | O_APPEND | O_CREAT);
    // Closed before the checks, since a failed check would return and leave the reader open.
    if (reader >= 0)
        ::close(reader);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.kind, kind);
    QCOMPARE(opened.error, error);
}

void TestFileIo::openReportsTheSystemsError()
{
    // The parent folder does not exist, so the system's ENOENT is passed on as it is.
    const OpenedFile opened =
        openRegularFile(QFile::encodeName(m_folder->filePath(QStringLiteral("no/such"))), O_WRONLY);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error, ENOENT);
    // systemText turns the error number into the system's own message.
    QCOMPARE(systemText(opened.error), QStringLiteral("No such file or directory"));
}

void TestFileIo::replaceFileWritesExactBytes()
{
    const QString path = m_folder->filePath(QStringLiteral("kovwiz.cfg"));
    // The second call replaces the first one's contents entirely and leaves no file written aside
    // in the folder.
    QCOMPARE(replaceFile(path, "first\r\n"), 0);
    QCOMPARE(replaceFile(path, "second\r\n"), 0);
    QCOMPARE(contents(path), QByteArray("second\r\n"));
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("kovwiz.cfg")});
}

void TestFileIo::replaceFileKeepsPermissionsOfTheFileItReplaces()
{
    const QString path = m_folder->filePath(QStringLiteral("kept"));
    QVERIFY(writeFile(path, "old"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // The new file takes the old file's 0640 mode rather than the mode a new file would get.
    QCOMPARE(replaceFile(path, "new"), 0);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0640u);
}

void TestFileIo::replaceFileFollowsALink()
{
    QVERIFY(QDir().mkdir(m_folder->filePath(QStringLiteral("real"))));
    const QString target = m_folder->filePath(QStringLiteral("real/kovwiz.cfg"));
    const QString link = m_folder->filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(writeFile(target, "old"));
    QVERIFY(QFile::link(QStringLiteral("real/kovwiz.cfg"), link));
    // The link is still a link afterwards and the bytes reach its target; putting a file in the
    // link's place would cut the two apart.
    QCOMPARE(replaceFile(link, "new"), 0);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), QByteArray("new"));
}

void TestFileIo::fullDiskNeverReplacesAGoodFile_data()
{
    QTest::addColumn<qint64>("room");
    // Each row stops the 9 bytes of "new bytes" at a different point: 0, 3 and 7 bytes in.
    QTest::addRow("disk full before the first byte") << qint64(0);
    QTest::addRow("disk full in the middle") << qint64(3);
    QTest::addRow("disk full one byte before the end") << qint64(7);
}

void TestFileIo::fullDiskNeverReplacesAGoodFile()
{
    QFETCH(qint64, room);
    const QString path = m_folder->filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(writeFile(path, "good file"));
    setDiskRoomForTests(room);
    // Whatever point the disk fills at, the call reports ENOSPC and leaves the old file and the
    // folder exactly as they were.
    QCOMPARE(replaceFile(path, "new bytes"), ENOSPC);
    QCOMPARE(contents(path), QByteArray("good file"));
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("kovwiz.cfg")});
}

void TestFileIo::replaceFileRefusesAFolder()
{
    const QString path = m_folder->filePath(QStringLiteral("kovwiz.cfg"));
    QVERIFY(QDir().mkdir(path));
    // A folder under the name is refused with EISDIR and stays a folder.
    QCOMPARE(replaceFile(path, "x"), EISDIR);
    QVERIFY(QFileInfo(path).isDir());
}

void TestFileIo::createNewFileClaimsAFreeName()
{
    const QString path = m_folder->filePath(QStringLiteral("LCK..rfcomm0"));
    // The 11 bytes go in exactly and the file gets the 0600 mode it was given.
    QCOMPARE(createNewFile(QFile::encodeName(path), "      4242\n", 0600), 0);
    QCOMPARE(contents(path), QByteArray("      4242\n"));
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0600u);
}

void TestFileIo::createNewFileNeverTakesAName_data()
{
    QTest::addColumn<QString>("what");
    QTest::addRow("a file") << QStringLiteral("file");
    // Following the link would create a file wherever it points.
    QTest::addRow("a link to nothing") << QStringLiteral("link");
    QTest::addRow("a folder") << QStringLiteral("folder");
}

void TestFileIo::createNewFileNeverTakesAName()
{
    QFETCH(QString, what);
    const QString path = m_folder->filePath(QStringLiteral("LCK..rfcomm0"));
    if (what == QLatin1String("file"))
        QVERIFY(writeFile(path, "      1234\n"));
    else if (what == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), path));
    else
        QVERIFY(QDir().mkdir(path));
    // A file, a link pointing nowhere and a folder all count as a taken name, giving EEXIST.
    QCOMPARE(createNewFile(QFile::encodeName(path), "      4242\n"), EEXIST);
    if (what == QLatin1String("file"))
        QCOMPARE(contents(path), QByteArray("      1234\n"));
    // Nothing was created where the link points.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("elsewhere"))));
}

void TestFileIo::createNewFileWhereNoFileCanBe_data()
{
    // Both fail as root too, unlike a folder without write permission.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("error");
    // A missing folder gives ENOENT, and a plain file standing in the folder's place gives
    // ENOTDIR.
    QTest::addRow("folder missing") << QStringLiteral("missing") << ENOENT;
    QTest::addRow("a file in the folder's place") << QStringLiteral("file") << ENOTDIR;
}

void TestFileIo::createNewFileWhereNoFileCanBe()
{
    QFETCH(QString, folder);
    QFETCH(int, error);
    // Made in both rows, so the "file" row finds it where its folder should be.
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("file")), "x"));
    const QString path = m_folder->filePath(folder + QStringLiteral("/LCK..rfcomm0"));
    QCOMPARE(createNewFile(QFile::encodeName(path), "      4242\n"), error);
}

void TestFileIo::fullDiskGivesTheNewNameBack_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addRow("disk full before the first byte") << qint64(0);
    // The contents are 11 bytes, so room for 10 leaves the last byte out.
    QTest::addRow("disk full one byte before the end") << qint64(10);
}

void TestFileIo::fullDiskGivesTheNewNameBack()
{
    // Half a lock file would name no process, and others would wait on it for ever.
    QFETCH(qint64, room);
    const QString path = m_folder->filePath(QStringLiteral("LCK..rfcomm0"));
    setDiskRoomForTests(room);
    // The failed call removes what it had written, so the folder is empty and the same name can be
    // claimed right after.
    QCOMPARE(createNewFile(QFile::encodeName(path), "      4242\n"), ENOSPC);
    setDiskRoomForTests(-1);
    QVERIFY(entries(m_folder->path()).isEmpty());
    QCOMPARE(createNewFile(QFile::encodeName(path), "      4242\n"), 0);
}

void TestFileIo::folderOfAPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    // Like dirname: a bare name gives ".", a name under the root gives "/", and otherwise the last
    // part is dropped.
    QTest::addRow("bare name is in the working folder") << QByteArray("OUT.TXT") << QByteArray(".");
    QTest::addRow("name right under the root") << QByteArray("/OUT.TXT") << QByteArray("/");
    QTest::addRow("nested") << QByteArray("/a/b/OUT.TXT") << QByteArray("/a/b");
}

void TestFileIo::folderOfAPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QCOMPARE(folderOf(path), folder);
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
