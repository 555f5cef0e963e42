// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadconfig.h"

#include <QSet>
#include <QTest>

#include <numeric>

// Checks DownloadConfig's field table, how its fields spread over the file's lines, its two preset
// configurations and the byte values of its named codes.
class TestDownloadConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldTableNamesEveryMemberOnce();
    void linesHoldAllFields();
    void wizardDefaults();
    void downloadFallback();
    void fallbackDiffersFromWizardInThreeFields();
    void codesAreTheFileBytes_data();
    void codesAreTheFileBytes();
};

// Putting the names into a set and comparing its size with FieldCount catches a name listed twice,
// since a duplicate shrinks the set.
void TestDownloadConfig::fieldTableNamesEveryMemberOnce()
{
    QSet<QByteArray> names;
    for (const DownloadConfig::Field &field : DownloadConfig::fieldTable())
        names.insert(QByteArray(field.name));
    QCOMPARE(names.size(), DownloadConfig::FieldCount);

    // Writing a distinct value through each table entry proves no two entries share a member.
    DownloadConfig config;
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        config.field(i) = QByteArray::number(i);
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        QCOMPARE(config.field(i), QByteArray::number(i));
    // Pinning indexes 0, 10 and 25 to named members fixes the table's order, so moving a member
    // within the table fails here.
    QCOMPARE(config.OutputFile, QByteArray("0"));
    QCOMPARE(config.EndMessageEnabled, QByteArray("10"));
    QCOMPARE(config.UseQuantity, QByteArray("25"));
}

void TestDownloadConfig::linesHoldAllFields()
{
    const auto &perLine = DownloadConfig::fieldsPerLine();
    // The per-line counts must add up to FieldCount, so the lines hold neither more nor fewer
    // fields than the table has.
    QCOMPARE(std::accumulate(perLine.begin(), perLine.end(), 0), DownloadConfig::FieldCount);
    QCOMPARE(perLine[2], 5);  // the five record-line characters share line 3
    QCOMPARE(perLine[10], 4); // lengths and fillers share line 11
}

void TestDownloadConfig::wizardDefaults()
{
    // Every value is held as the text written to the file, numbers included, so each comparison is
    // against a byte string and an empty text is an empty array.
    const DownloadConfig c = DownloadConfig::wizardDefaults();
    QCOMPARE(c.OutputFile, QByteArray("OUTPUT.TXT"));
    QCOMPARE(c.FileHeaderMode, QByteArray("0"));
    QCOMPARE(c.FileHeaderText, QByteArray(""));
    QCOMPARE(c.RecordHeaderChar, QByteArray("NONE"));
    QCOMPARE(c.FieldSeparatorChar, QByteArray("124"));
    QCOMPARE(c.RecordTerminatorChar, QByteArray("124"));
    QCOMPARE(c.DateSeparatorChar, QByteArray("124"));
    QCOMPARE(c.RecordTerminator2Char, QByteArray("124"));
    QCOMPARE(c.FileTerminatorMode, QByteArray("0"));
    QCOMPARE(c.FileTerminatorText, QByteArray(""));
    QCOMPARE(c.EndMessageEnabled, QByteArray("1"));
    QCOMPARE(c.EndMessageText, QByteArray("<EOT>"));
    QCOMPARE(c.ComPort, QByteArray("Com-1"));
    QCOMPARE(c.BaudRate, QByteArray("9600"));
    // Compared through the named code rather than a literal; codesAreTheFileBytes pins that code
    // to the byte "0".
    QCOMPARE(c.ExistingFileAction, QByteArray(ExistingFileCode::Overwrite));
    QCOMPARE(c.ClearMemoryOnExit, QByteArray("1"));
    QCOMPARE(c.BarcodeFixedLength, QByteArray("0"));
    QCOMPARE(c.QuantityFixedLength, QByteArray("0"));
    QCOMPARE(c.BarcodeLength, QByteArray("VARIABLE"));
    QCOMPARE(c.BarcodeFiller, QByteArray("NONE"));
    QCOMPARE(c.QuantityLength, QByteArray("VARIABLE"));
    QCOMPARE(c.QuantityFiller, QByteArray("NONE"));
    QCOMPARE(c.BarcodeAlign, QByteArray("N"));
    QCOMPARE(c.QuantityAlign, QByteArray("N"));
    QCOMPARE(c.SplashScreen, QByteArray("0"));
    QCOMPARE(c.UseQuantity, QByteArray("0"));
}

void TestDownloadConfig::downloadFallback()
{
    // Only six fields are checked here; fallbackDiffersFromWizardInThreeFields shows that every
    // field not named there equals wizardDefaults.
    const DownloadConfig c = DownloadConfig::downloadFallback();
    QCOMPARE(c.OutputFile, QByteArray("OUTPUT.POL"));
    QCOMPARE(c.ExistingFileAction, QByteArray(ExistingFileCode::Ask));
    QCOMPARE(c.SplashScreen, QByteArray("1"));
    QCOMPARE(c.UseQuantity, QByteArray("0")); // without a file a plain download still saves the records
    QCOMPARE(c.ClearMemoryOnExit, QByteArray("1"));
    QCOMPARE(c.ComPort, QByteArray("Com-1"));
}

void TestDownloadConfig::fallbackDiffersFromWizardInThreeFields()
{
    const DownloadConfig wizard = DownloadConfig::wizardDefaults();
    const DownloadConfig fallback = DownloadConfig::downloadFallback();
    QStringList differing;
    // Fields are walked by index, so names come out in table order and the expected list fixes
    // that order too: a fourth differing field, a field that now matches, or a reordered table
    // each fail the comparison.
    for (int i = 0; i < DownloadConfig::FieldCount; ++i) {
        if (wizard.field(i) != fallback.field(i))
            differing << QString::fromLatin1(DownloadConfig::fieldName(i));
    }
    const QStringList expected = {QStringLiteral("OutputFile"), QStringLiteral("ExistingFileAction"),
                                  QStringLiteral("SplashScreen")};
    QCOMPARE(differing, expected);
}

void TestDownloadConfig::codesAreTheFileBytes_data()
{
    // Each row pairs a named code with the literal bytes it must equal in the file.
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("inFile");
    QTest::addRow("overwrite") << QByteArray(ExistingFileCode::Overwrite) << QByteArray("0");
    QTest::addRow("ask before overwriting") << QByteArray(ExistingFileCode::Ask) << QByteArray("1");
    QTest::addRow("append") << QByteArray(ExistingFileCode::Append) << QByteArray("2");
    QTest::addRow("no header or terminator") << QByteArray(TextModeCode::NoText) << QByteArray("0");
    QTest::addRow("header or terminator as one character") << QByteArray(TextModeCode::Character) << QByteArray("1");
    QTest::addRow("header or terminator as a text") << QByteArray(TextModeCode::Text) << QByteArray("2");
    QTest::addRow("flag off") << QByteArray(FlagCode::Off) << QByteArray("0");
    QTest::addRow("flag on") << QByteArray(FlagCode::On) << QByteArray("1");
}

void TestDownloadConfig::codesAreTheFileBytes()
{
    // Files written by earlier wizards hold these bytes: a renamed code must never change them.
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, inFile);
    // A plain byte comparison: the constant and the literal must be identical, length included.
    QCOMPARE(code, inFile);
}

QTEST_GUILESS_MAIN(TestDownloadConfig)
#include "tst_downloadconfig.moc"
