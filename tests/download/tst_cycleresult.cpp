// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "cycleresult.h"

#include <QDir>
#include <QTest>

// The end of a run as scripts and whoever reads standard error see it.
class TestCycleResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitStatuses_data();
    void exitStatuses();
    void summaryNamesSettingsAndFile_data();
    void summaryNamesSettingsAndFile();
};

void TestCycleResult::exitStatuses_data()
{
    QTest::addColumn<CycleEnd>("end");
    QTest::addColumn<int>("status");
    QTest::addRow("done") << CycleEnd::Done << 0;
    QTest::addRow("no data is a finished job") << CycleEnd::NoData << 0;
    QTest::addRow("busy file") << CycleEnd::FileBusy << 2;
    QTest::addRow("records kept") << CycleEnd::RecordsKept << 3;
    QTest::addRow("link lost") << CycleEnd::LinkLost << 4;
    QTest::addRow("Esc") << CycleEnd::Stopped << 5;
}

void TestCycleResult::exitStatuses()
{
    QFETCH(CycleEnd, end);
    QFETCH(int, status);
    // The numbers are documented for scripts: they never change.
    QCOMPARE(static_cast<int>(exitStatusFor(end)), status);
}

void TestCycleResult::summaryNamesSettingsAndFile_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("damagedFirst");
    QTest::addColumn<QStringList>("says");
    const QString cwd = QDir::currentPath();
    QTest::addRow("file used named by its full path")
        << 0 << false << QStringList{QStringLiteral("settings: %1/kovwiz.cfg").arg(cwd)};
    QTest::addRow("fallback values named")
        << -1 << false << QStringList{QStringLiteral("settings: built-in fallback values")};
    QTest::addRow("damaged file replaced by the fallback silently")
        << -1 << true
        << QStringList{QStringLiteral("settings: built-in fallback values"),
                       QStringLiteral("passed over: %1/kovwiz.cfg (incomplete)").arg(cwd)};
}

void TestCycleResult::summaryNamesSettingsAndFile()
{
    QFETCH(int, location);
    QFETCH(bool, damagedFirst);
    QFETCH(QStringList, says);
    LoadedConfig loaded;
    loaded.location = location;
    if (damagedFirst)
        loaded.passedOver.append({QStringLiteral("kovwiz.cfg"), ConfigProblem::Incomplete, QString()});
    const RunContext context =
        RunContext::describe(loaded, {QStringLiteral("kovwiz.cfg"), QStringLiteral("/etc/zorvalinex/kovwiz.cfg")},
                             QStringLiteral("OUTPUT.TXT"));
    CycleResult result;
    result.end = CycleEnd::Done;
    result.recordTotal = result.recordsReceived = result.linesWritten = 2;
    result.memoryCleared = true;
    const QString line = summaryLine(result, context);
    // The relative output name is of no use to whoever reads the line elsewhere.
    QVERIFY2(line.contains(QStringLiteral("lines written to %1/OUTPUT.TXT").arg(QDir::currentPath())),
             qPrintable(line));
    for (const QString &part : std::as_const(says))
        QVERIFY2(line.contains(part), qPrintable(line));
    const QString early = startEndSummary(QStringLiteral("no port number"), context);
    for (const QString &part : std::as_const(says))
        QVERIFY2(early.contains(part), qPrintable(early));
}

QTEST_GUILESS_MAIN(TestCycleResult)
#include "tst_cycleresult.moc"
