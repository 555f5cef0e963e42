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

private:
    QString fallback() const { return QFileInfo(ComLock::folder()).absolutePath(); }

    // A temporary folder of each test's own: what one row left there must not meet the next.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_runtimeBefore;
};

void TestComLock::init()
{
    m_runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    m_tmp = std::make_unique<QTemporaryDir>();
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
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^XDG_RUNTIME_DIR is not set: .*")));
    ComLock first;
    QCOMPARE(first.acquire(3), ComLock::Result::Taken);
    QVERIFY(QFile::exists(ComLock::pathFor(3)));
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(fallback()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
    // Once per run, not at every claim.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("XDG_RUNTIME_DIR")));
    ComLock second;
    QCOMPARE(second.acquire(4), ComLock::Result::Taken);
    ComLock third;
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
    QCOMPARE(lock.acquire(3), ComLock::Result::Failed);
    QVERIFY2(lock.errorText().contains(fallback()), qPrintable(lock.errorText()));
    QVERIFY(QDir(elsewhere).isEmpty());
    QVERIFY(!QFile::exists(ComLock::pathFor(3)));
}

QTEST_GUILESS_MAIN(TestComLock)
#include "tst_comlock.moc"
