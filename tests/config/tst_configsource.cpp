// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "configsource.h"

#include <QDir>
#include <QTest>

// Registers the enum with Qt's meta-type system so the data table can hold a ConfigProblem column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(ConfigProblem)

// Where the settings came from and why a file was passed over, word for word: Dravon's summary and the set-up check
// both show these words.
class TestConfigSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void describe_data();
    void describe();
};

// Each row sets which entry of the two-entry list in describe() was loaded, with -1 for none, and
// at most one passed-over file. Row names state the result a faulty describe would give, and the
// expected texts are compared word for word.
void TestConfigSource::describe_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<ConfigProblem>("problem"); // of one file passed over; None: none passed over
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("passedOver");
    // Relative entries are expected back joined to the working directory, so "kovwiz.cfg" at
    // location 0 becomes cwd + "/kovwiz.cfg" and the expectations are built from cwd.
    const QString cwd = QDir::currentPath();
    const QString fallback = QStringLiteral("built-in fallback values");
    QTest::addRow("relative file left relative")
        << 0 << ConfigProblem::None << QString() << cwd + QStringLiteral("/kovwiz.cfg") << QString();
    QTest::addRow("no file: the fallback unnamed") << -1 << ConfigProblem::None << QString() << fallback << QString();
    // Index 2 is one past the two-entry list, and describe must give the fallback wording for it.
    QTest::addRow("location past the list taken for a file")
        << 2 << ConfigProblem::None << QString() << fallback << QString();
    QTest::addRow("incomplete file passed over without its reason")
        << 1 << ConfigProblem::Incomplete << QString() << QStringLiteral("/etc/zorvalinex/kovwiz.cfg")
        << cwd + QStringLiteral("/kovwiz.cfg (incomplete)");
    QTest::addRow("a folder or pipe passed over without its reason")
        << -1 << ConfigProblem::NotAFile << QString() << fallback
        << cwd + QStringLiteral("/kovwiz.cfg (not a regular file)");
    QTest::addRow("unreadable file without the system's words")
        << -1 << ConfigProblem::Unreadable << QStringLiteral("Permission denied") << fallback
        << cwd + QStringLiteral("/kovwiz.cfg (unreadable: Permission denied)");
    // Missing carries no detail and shows as "(not used)"; Unreadable adds its detail after a
    // colon.
    QTest::addRow("a file listed with no problem left without a reason")
        << -1 << ConfigProblem::Missing << QString() << fallback << cwd + QStringLiteral("/kovwiz.cfg (not used)");
}

void TestConfigSource::describe()
{
    QFETCH(int, location);
    QFETCH(ConfigProblem, problem);
    QFETCH(QString, detail);
    QFETCH(QString, configuration);
    QFETCH(QString, passedOver);
    const QStringList locations{QStringLiteral("kovwiz.cfg"), QStringLiteral("/etc/zorvalinex/kovwiz.cfg")};
    LoadedConfig loaded;
    loaded.location = location;
    // The passed-over file is always the relative first entry, so every expected passed-over text
    // is the cwd-joined path with its reason in parentheses.
    if (problem != ConfigProblem::None)
        loaded.passedOver.append({locations.at(0), problem, detail});
    const ConfigSource source = ConfigSource::describe(loaded, locations);
    QCOMPARE(source.configuration, configuration);
    // An empty expected string means describe must list nothing, not one empty entry.
    QCOMPARE(source.passedOver, passedOver.isEmpty() ? QStringList() : QStringList{passedOver});
}

QTEST_GUILESS_MAIN(TestConfigSource)
#include "tst_configsource.moc"
