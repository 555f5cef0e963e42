// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "configsaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Save writes every location in order, each copy whole or not at all, and makes only the user's own folder.
class TestConfigSaver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyLocationGetsTheSameWholeFile();
    void unwritableLocationsAreReportedAndSkipped();
    void userFolderIsMadeWhenMissing();
};

namespace {

// An unreadable or missing file gives an empty array, so two missing copies compare equal.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

DownloadConfig sample()
{
    // A non-default output name makes a copy that holds plain defaults fail the comparison.
    DownloadConfig config = DownloadConfig::wizardDefaults();
    config.OutputFile = "DATA.POL";
    return config;
}

} // namespace

void TestConfigSaver::everyLocationGetsTheSameWholeFile()
{
    QTemporaryDir dir;
    QDir work(dir.path());
    // Four locations at three depths: the root, b, c and c/d.
    QVERIFY(work.mkpath(QStringLiteral("b")) && work.mkpath(QStringLiteral("c/d")));
    const QStringList locations = {
        work.filePath(QStringLiteral("kovwiz.cfg")), work.filePath(QStringLiteral("b/kovwiz.cfg")),
        work.filePath(QStringLiteral("c/kovwiz.cfg")), work.filePath(QStringLiteral("c/d/kovwiz.cfg"))};
    // Location 1 starts with 5000 bytes, more than the saved file. A copy written in place without
    // truncation would keep a tail and fail the byte comparison below.
    QFile old(locations.at(1));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();

    const QList<LocationOutcome> outcomes = saveToLocations(sample(), locations);
    QCOMPARE(outcomes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // One outcome per location, in the order the locations were given.
        QCOMPARE(outcomes.at(i).path, locations.at(i));
        QVERIFY2(outcomes.at(i).written, qPrintable(outcomes.at(i).error));
        DownloadConfig read;
        QVERIFY(readConfigFile(locations.at(i), read));
        QCOMPARE(read, sample());
        // Every copy equals the first one byte for byte, not just after parsing.
        QCOMPARE(contents(locations.at(i)), contents(locations.at(0)));
    }
    // The copies were written aside and renamed: nothing else is left in the folders.
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kovwiz.cfg")});
    // The same holds in b, where the old 5000-byte file was replaced.
    QCOMPARE(QDir(work.filePath(QStringLiteral("b"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kovwiz.cfg")});
}

void TestConfigSaver::unwritableLocationsAreReportedAndSkipped()
{
    QTemporaryDir dir;
    QDir work(dir.path());
    // A folder in the way stops even the superuser from writing that copy.
    QVERIFY(work.mkpath(QStringLiteral("kovwiz.cfg")));
    // Location 0 is blocked by a folder, location 1 lies in a folder that does not exist, and
    // location 2 is writable.
    const QStringList locations = {work.filePath(QStringLiteral("kovwiz.cfg")),
                                   work.filePath(QStringLiteral("missing/kovwiz.cfg")),
                                   work.filePath(QStringLiteral("written.cfg"))};
    const QList<LocationOutcome> outcomes = saveToLocations(sample(), locations);
    QCOMPARE(outcomes.size(), 3);
    // Both failures carry an error text, yet the third copy is still written: one failure does not
    // stop the remaining locations.
    QVERIFY(!outcomes.at(0).written);
    QVERIFY(!outcomes.at(0).error.isEmpty());
    QVERIFY(!outcomes.at(1).written);
    QVERIFY(!outcomes.at(1).error.isEmpty());
    QVERIFY(outcomes.at(2).written);
    // Folders are made only in the user's configuration folder.
    QVERIFY(!work.exists(QStringLiteral("missing")));
    // The blocking folder is left where it was.
    QVERIFY(QFileInfo(locations.at(0)).isDir());
}

void TestConfigSaver::userFolderIsMadeWhenMissing()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home/config"));
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    // Neither home/config nor its zorvalinex folder exists before the save. Save must make both,
    // because the location lies under XDG_CONFIG_HOME.
    const QString location = home + QStringLiteral("/zorvalinex/kovwiz.cfg");
    const QList<LocationOutcome> outcomes = saveToLocations(sample(), {location});
    // Restored straight after the call, before any check can return early.
    qputenv("XDG_CONFIG_HOME", previous);

    QVERIFY2(outcomes.value(0).written, qPrintable(outcomes.value(0).error));
    QVERIFY(QFile::exists(location));
    // Private, like the configuration folder it lives in.
    QCOMPARE(QFileInfo(home + QStringLiteral("/zorvalinex")).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(home).permissions() & 0x0077, QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(TestConfigSaver)
#include "tst_configsaver.moc"
