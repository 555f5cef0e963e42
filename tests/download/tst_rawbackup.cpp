// SPDX-License-Identifier: GPL-3.0-or-later

#include "rawbackup.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A copy left by an earlier run: its name, and how many seconds before (or, with a clock once set ahead, after) now
// it was written.
struct OldCopy
{
    // The copy's file name inside the backup folder.
    QString name;
    // Seconds before now; a negative value puts the copy's time in the future.
    int age;
};

// Writes a copy, then sets both its access and modification times to now minus age, so its time
// can differ from what its name suggests.
bool plant(const QString &folder, const OldCopy &copy)
{
    const QString path = folder + QLatin1Char('/') + copy.name;
    if (!TestFiles::write(path, "old\r"))
        return false;
    // Worked numbers: an age of 3600 dates the copy an hour back, and -3000 dates it 50 minutes
    // ahead.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - copy.age;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // times[0] is the access time and times[1] the modification time; with AT_FDCWD and flags 0
    // the path is taken as given and symbolic links are followed.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Resolves a descriptor to its path through /proc, so a sync hook can record which file or folder
// it was handed.
QString pathOf(int fd)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

} // namespace

// Registers the list type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<OldCopy>)

class TestRawBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheBytesAndOnlyTheNewestCopies();
    void prunesWhatIsReallyOldest_data();
    void prunesWhatIsReallyOldest();
    void copyAndFoldersReachTheDisk();
    void failedFolderSyncIsAFailedBackup();
    void unwritableFolderFails();
};

void TestRawBackup::keepsTheBytesAndOnlyTheNewestCopies()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("raw"));
    // A limit of 3 copies: after five saves the first two must be gone.
    RawBackup backup(folder, 3);
    const QByteArray bytes("A1\r\0\xBA\xFF\r", 7);
    QStringList saved;
    for (int i = 0; i < 5; ++i) {
        // Each save gets distinct content, so the last copy can be told apart from the others.
        QVERIFY(backup.save(bytes + QByteArray::number(i)));
        saved << QFileInfo(backup.savedPath()).fileName();
    }
    // Named by the UTC time with a sequence: names sort in the order the copies were made, whatever the clock's zone.
    static const QRegularExpression name(QStringLiteral("^download-\\d{8}T\\d{6}\\.\\d{3}Z-\\d{3}\\.raw$"));
    for (const QString &copy : std::as_const(saved))
        QVERIFY2(name.match(copy).hasMatch(), qPrintable(copy));
    QStringList sorted = saved;
    sorted.sort();
    // Sorting the names leaves them in the order they were saved.
    QCOMPARE(sorted, saved);
    // Worked numbers: saves 0 to 4 with a limit of 3 leave the copies of saves 2, 3 and 4.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), saved.mid(2));
    // savedPath points at the newest copy, whose bytes match exactly, including CR, the zero byte
    // and the high bytes.
    QCOMPARE(TestFiles::read(backup.savedPath()), bytes + "4");
}

void TestRawBackup::prunesWhatIsReallyOldest_data()
{
    QTest::addColumn<QList<OldCopy>>("old");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("kept"); // besides the new copy

    // Three old copies plus the new one against a limit of 3: the copy dated 300 s back, the
    // oldest, is the one removed.
    QTest::addRow("clash suffix sorts before the plain name")
        << QList<OldCopy>{{QStringLiteral("download-20200101-000000-000.raw"), 300},
                          {QStringLiteral("download-20200101-000000-000-1.raw"), 200},
                          {QStringLiteral("download-20200101-000000-000-2.raw"), 100}}
        << 3
        << QStringList{QStringLiteral("download-20200101-000000-000-1.raw"),
                       QStringLiteral("download-20200101-000000-000-2.raw")};
    QTest::addRow("suffix -10 sorts before -2")
        << QList<OldCopy>{{QStringLiteral("download-20200101-000000-000-2.raw"), 300},
                          {QStringLiteral("download-20200101-000000-000-10.raw"), 100}}
        << 2 << QStringList{QStringLiteral("download-20200101-000000-000-10.raw")};
    // Name order and time order disagree here; the copy dated 3600 s back goes, although its name
    // sorts later.
    QTest::addRow("local time ran backwards at the daylight-saving change")
        << QList<OldCopy>{{QStringLiteral("download-20241027-025959-000.raw"), 3600},
                          {QStringLiteral("download-20241027-020500-000.raw"), 1800}}
        << 2 << QStringList{QStringLiteral("download-20241027-020500-000.raw")};
    // Worked numbers: the old copies are dated 3000, 2000 and 1000 s ahead. Since the new copy is
    // never pruned, the one 1000 s ahead goes as the oldest of the rest.
    QTest::addRow("copies named and dated ahead by a wrong clock prune the new one")
        << QList<OldCopy>{{QStringLiteral("download-29991231-000000-000.raw"), -3000},
                          {QStringLiteral("download-29991231-000001-000.raw"), -2000},
                          {QStringLiteral("download-29991231-000002-000.raw"), -1000}}
        << 3
        << QStringList{QStringLiteral("download-29991231-000000-000.raw"),
                       QStringLiteral("download-29991231-000001-000.raw")};
}

void TestRawBackup::prunesWhatIsReallyOldest()
{
    QFETCH(QList<OldCopy>, old);
    QFETCH(int, keep);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    for (const OldCopy &copy : std::as_const(old))
        QVERIFY(plant(dir.path(), copy));

    RawBackup backup(dir.path(), keep);
    QVERIFY(backup.save("new\r"));
    // After the scanner is erased this copy is the only one left: it is never the one pruned.
    QVERIFY(QFileInfo::exists(backup.savedPath()));
    // The expected listing is the kept names plus the new copy, sorted as entryList sorts them.
    QStringList expected = kept << QFileInfo(backup.savedPath()).fileName();
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

void TestRawBackup::copyAndFoldersReachTheDisk()
{
    QTemporaryDir dir;
    // Two folders made by this save: each must be on disk as an entry of its parent.
    const QString folder = dir.filePath(QStringLiteral("zorvalinex/raw"));
    RawBackup backup(folder);
    QStringList synced;
    // The hook stands in for the real sync and records each descriptor's path, in order.
    backup.setSyncForTests([&](int fd) {
        synced << pathOf(fd);
        return true;
    });
    QVERIFY(backup.save("A1\r"));
    // First the copy, then each folder from the deepest up to the temporary directory; that last
    // one appears in canonical form because /proc reports resolved paths.
    QCOMPARE(synced, (QStringList{backup.savedPath(), folder, dir.filePath(QStringLiteral("zorvalinex")),
                                  QDir(dir.path()).canonicalPath()}));
}

void TestRawBackup::failedFolderSyncIsAFailedBackup()
{
    QTemporaryDir dir;
    RawBackup backup(dir.path());
    // The hook fails only for folders, so syncing the copy succeeds but syncing its folder does
    // not.
    backup.setSyncForTests([](int fd) { return !QFileInfo(pathOf(fd)).isDir(); });
    // The scanner is erased only on a copy that is surely on disk.
    QVERIFY(!backup.save("A1\r"));
    QVERIFY(backup.savedPath().isEmpty());
    QVERIFY(!backup.failure().isEmpty());
    // The copy whose folder sync failed is not left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestRawBackup::unwritableFolderFails()
{
    QTemporaryDir dir;
    // A regular file standing where the folder should be makes the folder impossible to create.
    QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("raw")), "")); // a file where the folder should be
    RawBackup backup(dir.filePath(QStringLiteral("raw")));
    QVERIFY(!backup.save("A1\r"));
    QVERIFY(backup.savedPath().isEmpty());
}

QTEST_GUILESS_MAIN(TestRawBackup)
#include "tst_rawbackup.moc"
