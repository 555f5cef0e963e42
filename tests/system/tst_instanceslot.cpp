// SPDX-License-Identifier: GPL-3.0-or-later

#include "instanceslot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

// Copies of a program running at once each get a number of their own, the lowest free one, and a copy that ends
// frees its number. Nothing is opened in a folder another user could have prepared.
class TestInstanceSlot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesTakeTheLowestFreeNumber();
    void plantedLinkIsNeverOpened();
    void folderOthersMayWriteIsNotUsed();
};

void TestInstanceSlot::copiesTakeTheLowestFreeNumber()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("zorvalinex"));
    auto first = std::make_unique<InstanceSlot>(folder, QStringLiteral("Dravon"));
    const InstanceSlot second(folder, QStringLiteral("Dravon"));
    QCOMPARE(first->number(), 0);
    QCOMPARE(second.number(), 1);
    // Another program counts its own copies.
    QCOMPARE(InstanceSlot(folder, QStringLiteral("TK4-MX")).number(), 0);
    first.reset();
    QCOMPARE(InstanceSlot(folder, QStringLiteral("Dravon")).number(), 0);
}

void TestInstanceSlot::plantedLinkIsNeverOpened()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("zorvalinex"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString target = root.filePath(QStringLiteral("precious"));
    QVERIFY(QFile::link(target, folder + QStringLiteral("/Dravon-copy-0.lock")));
    const InstanceSlot copy(folder, QStringLiteral("Dravon"));
    QCOMPARE(copy.number(), 1);
    QVERIFY(!QFile::exists(target));
}

void TestInstanceSlot::folderOthersMayWriteIsNotUsed()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("zorvalinex"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    const InstanceSlot copy(folder, QStringLiteral("Dravon"));
    QCOMPARE(copy.number(), 0);
    QVERIFY(QDir(folder).isEmpty());
}

QTEST_GUILESS_MAIN(TestInstanceSlot)
#include "tst_instanceslot.moc"
