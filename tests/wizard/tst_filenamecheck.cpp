// SPDX-License-Identifier: GPL-3.0-or-later

#include "filenamecheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The file-name check may try a name, never change what is there, and never leave anything behind.
namespace {

// What is in a folder, deep: each entry with its kind, link target, size and, for files, modification time in
// nanoseconds (a folder's own time moves whenever a name comes and goes).
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st = {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        const bool isFolder = S_ISDIR(st.st_mode);
        entries << QStringLiteral("%1 mode=%2 link=%3 size=%4 mtime=%5.%6")
                       .arg(QDir(folder).relativeFilePath(path))
                       .arg(st.st_mode)
                       .arg(QFileInfo(path).symLinkTarget())
                       .arg(isFolder ? 0 : st.st_size)
                       .arg(isFolder ? 0 : st.st_mtim.tv_sec)
                       .arg(isFolder ? 0 : st.st_mtim.tv_nsec);
    }
    entries.sort();
    return entries;
}

} // namespace

class TestFileNameCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkLeavesTheFolderAsItWas_data();
    void checkLeavesTheFolderAsItWas();
};

void TestFileNameCheck::checkLeavesTheFolderAsItWas_data()
{
    QTest::addColumn<QStringList>("files");   // made before the check, with a few bytes in them
    QTest::addColumn<QStringList>("folders"); // made before the check
    QTest::addColumn<QString>("link");        // "name>target": a symbolic link made before the check
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    const QString none;
    QTest::addRow("new name: trial file removed again")
        << QStringList() << QStringList() << none << QStringLiteral("OUTPUT.TXT") << true;
    QTest::addRow("new name in an existing subfolder")
        << QStringList() << QStringList{QStringLiteral("sub")} << none << QStringLiteral("sub/OUT.POL") << true;
    QTest::addRow("existing file kept byte for byte, also its time")
        << QStringList{QStringLiteral("OUTPUT.TXT")} << QStringList() << none << QStringLiteral("OUTPUT.TXT") << true;
    QTest::addRow("missing folder is an invalid path")
        << QStringList() << QStringList() << none << QStringLiteral("nowhere/OUTPUT.TXT") << false;
    QTest::addRow("a file where the folder should be is an invalid path")
        << QStringList{QStringLiteral("plain")} << QStringList() << none << QStringLiteral("plain/OUTPUT.TXT") << false;
    QTest::addRow("a link placed at the name is not followed")
        << QStringList() << QStringList() << QStringLiteral("OUTPUT.TXT>victim") << QStringLiteral("OUTPUT.TXT")
        << true;
    QTest::addRow("a folder of that name is left to the download program")
        << QStringList() << QStringList{QStringLiteral("OUTPUT.TXT")} << none << QStringLiteral("OUTPUT.TXT") << true;
}

void TestFileNameCheck::checkLeavesTheFolderAsItWas()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, link);
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    QDir work(dir.path());
    for (const QString &folder : folders)
        QVERIFY(work.mkpath(folder));
    for (const QString &file : files) {
        QFile f(work.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept\r\n");
    }
    if (!link.isEmpty())
        QVERIFY(QFile::link(link.section(QLatin1Char('>'), 1), work.filePath(link.section(QLatin1Char('>'), 0, 0))));
    const QStringList before = snapshot(dir.path());

    // Relative names are taken from the working directory, as the wizard's are.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const FileNameCheck result = checkOutputFileName(name);
    QDir::setCurrent(previous);

    QCOMPARE(result == FileNameCheck::Accepted, accepted);
    QCOMPARE(snapshot(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestFileNameCheck)
#include "tst_filenamecheck.moc"
