// SPDX-License-Identifier: GPL-3.0-or-later

#include "comlock.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

// Where the COM numbers are claimed when the session has no runtime folder (a cron job, su, a bare ssh login).
class TestComLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void privateFallbackWarnedOnce();
    void unsafeFallbackRefused_data();
    void unsafeFallbackRefused();
    void unsafeRuntimeFolderRefused_data();
    void unsafeRuntimeFolderRefused();
    void onlyComNumbersAreLocked_data();
    void onlyComNumbersAreLocked();

private:
    // The parent of ComLock::folder() is the per-user folder under TMPDIR whose mode, type and
    // links the tests create or inspect.
    QString fallback() const { return QFileInfo(ComLock::folder()).absolutePath(); }

    // A temporary folder of each test's own: what one row left there must not meet the next.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_runtimeBefore;
};

void TestComLock::init()
{
    // XDG_RUNTIME_DIR is saved for cleanup and then removed, so that ComLock::folder() falls back
    // under TMPDIR.
    m_runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    // Assigning a new pointer destroys the previous QTemporaryDir, which removes its folder and
    // whatever the last row left in it.
    m_tmp = std::make_unique<QTemporaryDir>();
    // TMPDIR must point at the fresh folder before any ComLock::folder() call in the test, since
    // the fallback path is derived from it.
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
}

void TestComLock::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_runtimeBefore);
    qunsetenv("TMPDIR");
}

void TestComLock::privateFallbackWarnedOnce()
{
    QVERIFY2(ComLock::folder().startsWith(m_tmp->path() + QStringLiteral("/runtime-")), qPrintable(ComLock::folder()));
    // ignoreMessage has to be registered before the first acquire, which is where the warning is
    // expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^XDG_RUNTIME_DIR is not set: .*")));
    ComLock first;
    QCOMPARE(first.acquire(3), ComLock::Result::Taken);
    QVERIFY(QFile::exists(ComLock::pathFor(3)));
    // lstat, not stat, so that a link in the folder's place would be seen as a link rather than as
    // its target.
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(fallback()).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits: the fallback must be readable, writable
    // and searchable by its owner alone.
    QCOMPARE(info.st_mode & 0777, 0700u);
    // Once per run, not at every claim.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("XDG_RUNTIME_DIR")));
    ComLock second;
    QCOMPARE(second.acquire(4), ComLock::Result::Taken);
    ComLock third;
    // first is still alive and holds COM3, so a third object claiming 3 must be told another
    // holder has it, while 4 above was free.
    QCOMPARE(third.acquire(3), ComLock::Result::HeldByOther);
}

void TestComLock::unsafeFallbackRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("link to another folder followed") << QStringLiteral("link");
    QTest::addRow("folder open to other users used") << QStringLiteral("open");
    QTest::addRow("file in the folder's place used") << QStringLiteral("file");
}

void TestComLock::unsafeFallbackRefused()
{
    QFETCH(QString, kind);
    // Anyone may make it first in the temporary folder: a link to a folder of the other user's choice, or a folder
    // where others could swap the locks.
    const QString elsewhere = m_tmp->filePath(QStringLiteral("elsewhere"));
    // elsewhere is made in every row so that the final isEmpty check shows nothing was written
    // through a link or into a foreign folder.
    QVERIFY(QDir().mkpath(elsewhere));
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, fallback()));
    } else if (kind == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(fallback()));
        QVERIFY(::chmod(QFile::encodeName(fallback()).constData(), 0777) == 0);
    } else {
        QVERIFY(TestFiles::write(fallback(), "not a folder"));
    }
    ComLock lock;
    // Each unsafe layout must give Failed, an error text naming the fallback path, no file in
    // elsewhere, and no lock file for COM3.
    QCOMPARE(lock.acquire(3), ComLock::Result::Failed);
    QVERIFY2(lock.errorText().contains(fallback()), qPrintable(lock.errorText()));
    QVERIFY(QDir(elsewhere).isEmpty());
    QVERIFY(!QFile::exists(ComLock::pathFor(3)));
}

void TestComLock::unsafeRuntimeFolderRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("XDG_RUNTIME_DIR a link to another folder") << QStringLiteral("runtime link");
    QTest::addRow("XDG_RUNTIME_DIR open to other users") << QStringLiteral("runtime open");
    QTest::addRow("lock folder a link to another folder") << QStringLiteral("folder link");
    QTest::addRow("lock file a link to another file") << QStringLiteral("file link");
}

void TestComLock::unsafeRuntimeFolderRefused()
{
    QFETCH(QString, kind);
    // su or sudo -E may leave XDG_RUNTIME_DIR pointing at another user's folder, and anyone who can write there can
    // put a link in the lock's place: nothing is written through either.
    const QString runtime = m_tmp->filePath(QStringLiteral("runtime"));
    const QString elsewhere = m_tmp->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // elsewhere is private to the user, so only the layout under test, not its permissions, makes
    // the setup unsafe; victim holds content that must survive.
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
    const QString victim = m_tmp->filePath(QStringLiteral("elsewhere/victim"));
    QVERIFY(TestFiles::write(victim, "keep me"));
    if (kind == QLatin1String("runtime link")) {
        QVERIFY(QFile::link(elsewhere, runtime));
    } else {
        QVERIFY(QDir().mkpath(runtime));
        // Only the "runtime open" row leaves the runtime folder open to everyone; the other rows
        // give it 0700.
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), kind == QLatin1String("runtime open") ? 0777 : 0700) ==
                0);
    }
    // This has to be set before ComLock::folder() is called below, because the lock folder and the
    // lock paths are derived from XDG_RUNTIME_DIR.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    if (kind == QLatin1String("folder link"))
        QVERIFY(QFile::link(elsewhere, ComLock::folder()));
    if (kind == QLatin1String("file link")) {
        QVERIFY(QDir().mkpath(ComLock::folder()));
        QVERIFY(::chmod(QFile::encodeName(ComLock::folder()).constData(), 0700) == 0);
        // The lock file for COM3 is made a link to victim, so an acquire that opened or truncated
        // through it would change victim's content.
        QVERIFY(QFile::link(victim, ComLock::pathFor(3)));
    }
    ComLock lock;
    QCOMPARE(lock.acquire(3), ComLock::Result::Failed);
    QVERIFY(!lock.errorText().isEmpty());
    // Both checks together show that victim kept its content and that no new file appeared beside
    // it in elsewhere.
    QCOMPARE(TestFiles::read(victim), QByteArray("keep me"));
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("victim")});
}

void TestComLock::onlyComNumbersAreLocked_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("taken");
    // The accepted range is 1 to 255 inclusive: 0 and 256 fall just outside it, and -1 is a
    // negative number that must not become a file name.
    QTest::addRow("0") << 0 << false;
    QTest::addRow("1") << 1 << true;
    QTest::addRow("255") << 255 << true;
    QTest::addRow("256") << 256 << false;
    QTest::addRow("-1") << -1 << false;
}

void TestComLock::onlyComNumbersAreLocked()
{
    QFETCH(int, port);
    QFETCH(bool, taken);
    const QString runtime = m_tmp->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // The runtime folder is private, so the port number is the only reason acquire may refuse.
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    ComLock lock;
    QCOMPARE(lock.acquire(port) == ComLock::Result::Taken, taken);
    if (!taken)
        QVERIFY2(lock.errorText().contains(QStringLiteral("run from 1 to 255")), qPrintable(lock.errorText()));
    // Only COM<n>.lock files of real numbers, never "COM-1.lock" or "COM0.lock".
    const QStringList files = QDir(ComLock::folder()).entryList(QDir::Files);
    // For example, port 255 must leave exactly COM255.lock, while 0, 256 and -1 must leave the
    // folder with no files at all.
    QCOMPARE(files, taken ? QStringList{QStringLiteral("COM%1.lock").arg(port)} : QStringList{});
}

QTEST_GUILESS_MAIN(TestComLock)
#include "tst_comlock.moc"
