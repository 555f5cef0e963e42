// SPDX-License-Identifier: GPL-3.0-or-later

#include "processname.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The name a busy text gives the program that holds a port.
class TestProcessName : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameAsTheUserKnowsIt_data();
    void nameAsTheUserKnowsIt();
    void thisProcessByItsWholeName();
};

void TestProcessName::nameAsTheUserKnowsIt_data()
{
    QTest::addColumn<QByteArray>("comm"); // "<missing>": no comm file
    QTest::addColumn<QString>("exe");     // the link's target; empty: no link (another user's process)
    QTest::addColumn<QString>("name");
    QTest::addRow("plain name taken from comm")
        << QByteArray("TK4-MX\n") << QStringLiteral("/usr/bin/TK4-MX") << QStringLiteral("TK4-MX");
    QTest::addRow("name cut at 15 characters by the kernel")
        << QByteArray("zorvalinex-port\n") << QStringLiteral("/usr/bin/zorvalinex-ports")
        << QStringLiteral("zorvalinex-ports");
    QTest::addRow("program replaced on disk named \"(deleted)\"")
        << QByteArray("zorvalinex-port\n") << QStringLiteral("/usr/bin/zorvalinex-ports (deleted)")
        << QStringLiteral("zorvalinex-ports");
    // A script: comm is the script's name, the file is its interpreter.
    QTest::addRow("script named after its interpreter")
        << QByteArray("minicom-wrap\n") << QStringLiteral("/usr/bin/bash") << QStringLiteral("minicom-wrap");
    QTest::addRow("cut name of another user's process left cut")
        << QByteArray("zorvalinex-port\n") << QString() << QStringLiteral("zorvalinex-port");
    QTest::addRow("ended process named by a stale file") << QByteArray("<missing>") << QString() << QString();
}

void TestProcessName::nameAsTheUserKnowsIt()
{
    QFETCH(QByteArray, comm);
    QFETCH(QString, exe);
    QFETCH(QString, name);
    QTemporaryDir proc;
    QVERIFY(QDir(proc.path()).mkpath(QStringLiteral("4242")));
    if (comm != "<missing>")
        QVERIFY(TestFiles::write(proc.filePath(QStringLiteral("4242/comm")), comm));
    if (!exe.isEmpty())
        QVERIFY(QFile::link(exe, proc.filePath(QStringLiteral("4242/exe"))));
    QCOMPARE(programNameOf(4242, proc.path()), name);
}

void TestProcessName::thisProcessByItsWholeName()
{
    // "tst_processname" is 15 characters, as long as comm keeps.
    QCOMPARE(programNameOf(QCoreApplication::applicationPid()),
             QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(programNameOf(0), QString());
}

QTEST_GUILESS_MAIN(TestProcessName)
#include "tst_processname.moc"
