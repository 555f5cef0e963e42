// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio.h"
#include "runlog.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime When(QDate(2025, 3, 4), QTime(9, 30, 15), QTimeZone(3600));

QByteArray numberedLines(int from, int to)
{
    QByteArray lines;
    for (int n = from; n <= to; ++n)
        lines += "old " + QByteArray::number(n) + '\n';
    return lines;
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// The log of past runs' summary lines: appended cheaply, cut back to the newest 1,000, and never in a run's way.
class TestRunLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendsStampedLinesInAPrivateFolder();
    void stampIsLocalTimeWithItsOffset_data();
    void stampIsLocalTimeWithItsOffset();
    void keepsTheNewestThousandLines_data();
    void keepsTheNewestThousandLines();
    void trimOnAFullDiskLeavesTheLogWhole();
    void unwritableLogIsSkipped_data();
    void unwritableLogIsSkipped();
    void anotherRunHoldingTheLogCostsNoLine();
    void folderFollowsXdgStateHome_data();
    void folderFollowsXdgStateHome();
};

void TestRunLog::appendsStampedLinesInAPrivateFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("state/zorvalinex"));
    RunLog log(folder);
    QVERIFY(log.append(QStringLiteral("Dravon: done: 2 of 2 records received"), When));
    // A file name holding a line break must not split the entry, or trimming would count it twice.
    QVERIFY(log.append(QStringLiteral("Dravon: done: to /tmp/a\nb"), When));
    QCOMPARE(TestFiles::read(log.path()), QByteArray("2025-03-04T09:30:15+01:00 Dravon: done: 2 of 2 records received\n"
                                                     "2025-03-04T09:30:15+01:00 Dravon: done: to /tmp/a b\n"));
    // The state folder and ours are made private; the log names the user's files.
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("state"))), mode_t(0700));
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(log.path()), mode_t(0600));
}

void TestRunLog::stampIsLocalTimeWithItsOffset_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("stamp");
    const QDate date(2025, 12, 31);
    const QTime time(23, 59, 58);
    QTest::addRow("offset east") << When << QStringLiteral("2025-03-04T09:30:15+01:00");
    QTest::addRow("offset west with half hours keeps its sign")
        << QDateTime(date, time, QTimeZone(-(3 * 3600 + 1800))) << QStringLiteral("2025-12-31T23:59:58-03:30");
    QTest::addRow("UTC written as an offset like the others")
        << QDateTime(date, time, QTimeZone::utc()) << QStringLiteral("2025-12-31T23:59:58+00:00");
}

void TestRunLog::stampIsLocalTimeWithItsOffset()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, stamp);
    QCOMPARE(RunLog::stamp(when), stamp);
}

void TestRunLog::keepsTheNewestThousandLines_data()
{
    QTest::addColumn<int>("oldLines");
    QTest::addColumn<int>("firstKept"); // the oldest line still there
    QTest::addRow("below the bound nothing goes") << 998 << 1;
    QTest::addRow("reaching the bound nothing goes") << 999 << 1;
    QTest::addRow("one past the bound drops only the oldest") << 1000 << 2;
    QTest::addRow("a log grown far past the bound is cut back to the newest") << 5000 << 4002;
}

void TestRunLog::keepsTheNewestThousandLines()
{
    QFETCH(int, oldLines);
    QFETCH(int, firstKept);
    QTemporaryDir dir;
    RunLog log(dir.path());
    QVERIFY(TestFiles::write(log.path(), numberedLines(1, oldLines)));
    QVERIFY(log.append(QStringLiteral("new"), When));
    QCOMPARE(TestFiles::read(log.path()), numberedLines(firstKept, oldLines) + "2025-03-04T09:30:15+01:00 new\n");
    // Trimming wrote the file aside and renamed it: nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dravon.log")});
}

void TestRunLog::trimOnAFullDiskLeavesTheLogWhole()
{
    QTemporaryDir dir;
    RunLog log(dir.path());
    QVERIFY(TestFiles::write(log.path(), numberedLines(1, 1000)));
    const QByteArray entry = "2025-03-04T09:30:15+01:00 new\n";
    // Room for the new line, none for the trimmed copy: the longer log stays rather than a cut one.
    setDiskRoomForTests(entry.size());
    const bool appended = log.append(QStringLiteral("new"), When);
    setDiskRoomForTests(-1);
    QVERIFY(appended);
    QCOMPARE(TestFiles::read(log.path()), numberedLines(1, 1000) + entry);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dravon.log")});
}

void TestRunLog::unwritableLogIsSkipped_data()
{
    QTest::addColumn<QString>("blocker"); // what stands where the log or its folder should be
    QTest::addColumn<QString>("folder");
    // Things in the way stop even the superuser, unlike permissions.
    QTest::addRow("folder path runs through a file") << QStringLiteral("file") << QStringLiteral("state/zorvalinex");
    QTest::addRow("log name taken by a folder") << QStringLiteral("folder") << QStringLiteral(".");
    QTest::addRow("log name taken by a named pipe is not waited on") << QStringLiteral("fifo") << QStringLiteral(".");
}

void TestRunLog::unwritableLogIsSkipped()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    RunLog log(dir.filePath(folder));
    if (blocker == QLatin1String("file"))
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("state")), "a file\n"));
    else if (blocker == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dravon.log")));
    else
        QVERIFY(TestFiles::makeFifo(log.path()));
    // A wrong wait on the pipe is ended by a late reader, and the test fails instead of hanging.
    std::optional<FifoRescue> rescue;
    if (blocker == QLatin1String("fifo"))
        rescue.emplace(log.path(), FifoRescue::End::Reader);
    QVERIFY(!log.append(QStringLiteral("Dravon: done"), When));
    QVERIFY2(!rescue || !rescue->rescued(), "the log waited on the named pipe");
    if (blocker == QLatin1String("file"))
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("state"))), QByteArray("a file\n"));
}

void TestRunLog::anotherRunHoldingTheLogCostsNoLine()
{
    QTemporaryDir dir;
    RunLog log(dir.path());
    QVERIFY(TestFiles::write(log.path(), numberedLines(1, 1000)));
    // Another Dravon ending at the same moment holds the log: this run's line still goes in, trimming waits.
    const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    QVERIFY(log.append(QStringLiteral("while held"), When));
    ::close(other);
    QCOMPARE(TestFiles::read(log.path()), numberedLines(1, 1000) + "2025-03-04T09:30:15+01:00 while held\n");
    // The next run trims to the newest 1,000 again.
    QVERIFY(log.append(QStringLiteral("after"), When));
    QCOMPARE(TestFiles::read(log.path()),
             numberedLines(3, 1000) + "2025-03-04T09:30:15+01:00 while held\n" + "2025-03-04T09:30:15+01:00 after\n");
}

void TestRunLog::folderFollowsXdgStateHome_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("folder");
    const QString home = QDir::homePath();
    QTest::addRow("XDG_STATE_HOME set") << QByteArray("/srv/state") << QStringLiteral("/srv/state/zorvalinex");
    QTest::addRow("unset: the default in the home folder")
        << QByteArray() << home + QStringLiteral("/.local/state/zorvalinex");
    QTest::addRow("relative: ignored, as the base directory rules say")
        << QByteArray("state") << home + QStringLiteral("/.local/state/zorvalinex");
}

void TestRunLog::folderFollowsXdgStateHome()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, folder);
    const auto setStateHome = [](const QByteArray &value) {
        if (value.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", value);
    };
    const QByteArray before = qEnvironmentVariableIsSet("XDG_STATE_HOME") ? qgetenv("XDG_STATE_HOME") : QByteArray();
    setStateHome(stateHome);
    const QString found = RunLog::defaultFolder();
    setStateHome(before);
    QCOMPARE(found, folder);
}

QTEST_GUILESS_MAIN(TestRunLog)
#include "tst_runlog.moc"
