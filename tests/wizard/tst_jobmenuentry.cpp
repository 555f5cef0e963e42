// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobmenuentry.h"

#include <QRegularExpression>
#include <QTest>

// A job folder's menu entry carries the folder's path into a desktop entry: any name a folder may have must come out
// as the same path, and must never become a second key, a second command or an argument of the program.
class TestJobMenuEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folderComesOutAsWritten_data();
    void folderComesOutAsWritten();
    void programIsOneArgument_data();
    void programIsOneArgument();
    void oneEntryPerFolder();
};

void TestJobMenuEntry::folderComesOutAsWritten_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pathLine");
    QTest::addColumn<QString>("nameLine");
    QTest::addRow("plain") << QStringLiteral("/home/ann/shop b") << QStringLiteral("Path=/home/ann/shop b")
                           << QStringLiteral("Name=Dravon (shop b)");
    // A newline would start a key of its own ("Exec=..."); a backslash would be read as an escape.
    QTest::addRow("newline and backslash")
        << QStringLiteral("/home/ann/a\nExec=rm\\x") << QStringLiteral("Path=/home/ann/a\\nExec=rm\\\\x")
        << QStringLiteral("Name=Dravon (a\\nExec=rm\\\\x)");
    QTest::addRow("tab and carriage return") << QStringLiteral("/srv/a\tb\rc") << QStringLiteral("Path=/srv/a\\tb\\rc")
                                             << QStringLiteral("Name=Dravon (a\\tb\\rc)");
}

void TestJobMenuEntry::folderComesOutAsWritten()
{
    QFETCH(QString, folder);
    QFETCH(QString, pathLine);
    QFETCH(QString, nameLine);
    const QStringList lines =
        QString::fromUtf8(JobMenuEntry(folder, QStringLiteral("/apps")).contents(QStringLiteral("Dravon")))
            .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(pathLine), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(nameLine), qPrintable(lines.join(u'|')));
    // One Exec line, the program's, whatever the folder is called.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Exec="))), QStringList{QStringLiteral("Exec=Dravon")});
}

void TestJobMenuEntry::programIsOneArgument_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("execLine");
    QTest::addRow("by name") << QStringLiteral("Dravon") << QStringLiteral("Exec=Dravon");
    QTest::addRow("path with a space") << QStringLiteral("/opt/my tools/bin/Dravon")
                                       << QStringLiteral("Exec=\"/opt/my tools/bin/Dravon\"");
    // In quotes, $ and " take a backslash, and the string's own escaping doubles it.
    QTest::addRow("dollar and quote") << QStringLiteral("/home/a$b\"c/Dravon")
                                      << QStringLiteral("Exec=\"/home/a\\\\$b\\\\\"c/Dravon\"");
    // A field code such as %f would be replaced by the desktop.
    QTest::addRow("percent") << QStringLiteral("/home/100%f/Dravon") << QStringLiteral("Exec=/home/100%%f/Dravon");
}

void TestJobMenuEntry::programIsOneArgument()
{
    QFETCH(QString, program);
    QFETCH(QString, execLine);
    const QStringList lines =
        QString::fromUtf8(JobMenuEntry(QStringLiteral("/jobs/b"), {}).contents(program)).split(u'\n');
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(u'|')));
}

void TestJobMenuEntry::oneEntryPerFolder()
{
    const QString apps = QStringLiteral("/apps");
    QCOMPARE(JobMenuEntry(QStringLiteral("/jobs/b/"), apps).path(),
             JobMenuEntry(QStringLiteral("/jobs/b"), apps).path());
    QVERIFY(JobMenuEntry(QStringLiteral("/jobs/b"), apps).path() !=
            JobMenuEntry(QStringLiteral("/jobs/c"), apps).path());
    QVERIFY(JobMenuEntry(QStringLiteral("/jobs/b"), apps).path().startsWith(apps + u'/'));
}

QTEST_GUILESS_MAIN(TestJobMenuEntry)
#include "tst_jobmenuentry.moc"
