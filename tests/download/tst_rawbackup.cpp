#include "rawbackup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestRawBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheBytesAndOnlyTheNewestCopies();
    void unwritableFolderFails();
};

void TestRawBackup::keepsTheBytesAndOnlyTheNewestCopies()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("raw"));
    RawBackup backup(folder, 3);
    const QByteArray bytes("A1\r\0\xBA\xFF\r", 7);
    for (int i = 0; i < 5; ++i)
        QVERIFY(backup.save(bytes + QByteArray::number(i)));
    const QStringList copies = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(copies.size(), 3);
    QFile newest(backup.savedPath());
    QVERIFY(newest.open(QIODevice::ReadOnly));
    QCOMPARE(newest.readAll(), bytes + "4");
    QVERIFY(copies.contains(QFileInfo(backup.savedPath()).fileName()));
}

void TestRawBackup::unwritableFolderFails()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("raw")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    RawBackup backup(blocker.fileName());
    QVERIFY(!backup.save("A1\r"));
    QVERIFY(backup.savedPath().isEmpty());
}

QTEST_GUILESS_MAIN(TestRawBackup)
#include "tst_rawbackup.moc"
