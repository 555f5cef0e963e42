// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "formload.h"
#include "formsave.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// Load puts the fields into the controls by position; what it can show it saves back, and what no control can
// take makes it fail. Checked through the record the controls give back, so a row reads as file in, file out.
namespace {

using Tweaks = QList<std::pair<QByteArray DownloadConfig::*, QByteArray>>;

// Takes the record by value and applies each pair in order, so the caller's record is left as it
// was and a later pair for the same field wins over an earlier one.
DownloadConfig tweaked(DownloadConfig config, const Tweaks &tweaks)
{
    for (const auto &[field, value] : tweaks)
        config.*field = value;
    return config;
}

// Far from the defaults on every line, and a file the wizard itself could have written.
DownloadConfig customConfig()
{
    return tweaked(DownloadConfig::wizardDefaults(), {{&DownloadConfig::OutputFile, "out dir/Übersicht,1.txt"},
                                                      {&DownloadConfig::FileHeaderMode, "2"},
                                                      {&DownloadConfig::FileHeaderText, "HDR,\xE9"},
                                                      {&DownloadConfig::RecordHeaderChar, "2"},
                                                      {&DownloadConfig::FieldSeparatorChar, "9"},
                                                      {&DownloadConfig::RecordTerminatorChar, "NONE"},
                                                      {&DownloadConfig::DateSeparatorChar, "0"},
                                                      {&DownloadConfig::RecordTerminator2Char, "255"},
                                                      {&DownloadConfig::FileTerminatorMode, "1"},
                                                      {&DownloadConfig::FileTerminatorText, "26"},
                                                      {&DownloadConfig::EndMessageText, "<ETX>"},
                                                      {&DownloadConfig::ComPort, "Com-255"},
                                                      {&DownloadConfig::BaudRate, "19200"},
                                                      {&DownloadConfig::ExistingFileAction, ExistingFileCode::Append},
                                                      {&DownloadConfig::ClearMemoryOnExit, "0"},
                                                      {&DownloadConfig::BarcodeFixedLength, "1"},
                                                      {&DownloadConfig::BarcodeLength, "48"},
                                                      {&DownloadConfig::BarcodeFiller, "32"},
                                                      {&DownloadConfig::BarcodeAlign, "R"},
                                                      {&DownloadConfig::QuantityFixedLength, "1"},
                                                      {&DownloadConfig::QuantityLength, "5"},
                                                      {&DownloadConfig::QuantityFiller, "0"},
                                                      {&DownloadConfig::QuantityAlign, "L"},
                                                      {&DownloadConfig::UseQuantity, "1"}});
}

// Builds one readable line per field index whose bytes differ, as name, actual value and expected
// value. An empty list means the two records agree on all FieldCount fields. Latin-1 decoding lets
// any byte show up in the message.
QStringList fieldDifferences(const DownloadConfig &actual, const DownloadConfig &expected)
{
    QStringList lines;
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        if (actual.field(i) != expected.field(i))
            lines << QStringLiteral("%1: \"%2\", expected \"%3\"")
                         .arg(QLatin1String(DownloadConfig::fieldName(i)), QString::fromLatin1(actual.field(i)),
                              QString::fromLatin1(expected.field(i)));
    return lines;
}

} // namespace

// Both types must be registered with the meta-type system before QTest::addColumn and QFETCH can
// carry them as columns of test data.
Q_DECLARE_METATYPE(Tweaks)
Q_DECLARE_METATYPE(DownloadConfig)

class TestWizardLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldsGoToTheirOwnControls();
    // Each _data slot fills the table for the slot of the same name without the suffix, and QTest
    // runs that slot once per row.
    void loadThenSave_data();
    void loadThenSave();
    void valueNoControlCanTake_data();
    void valueNoControlCanTake();
    void unreadableFileChangesNoControl();
    void failureKeepsWhatResetDoesNotTouch();
    void resetGivesTheWizardDefaults();
};

// Uses the custom record so that every control sits somewhere other than its initial value. A
// field landing on the wrong control then shows as a wrong value.
void TestWizardLoad::fieldsGoToTheirOwnControls()
{
    WizardForm form;
    QVERIFY(putFields(form, customConfig()));
    QCOMPARE(form.text(Control::Text1), QStringLiteral("out dir/\u00DCbersicht,1.txt"));
    // The single byte 0xE9 in the header text must come out as é.
    QCOMPARE(form.text(Control::Text2), QStringLiteral("HDR,\u00E9"));
    // The terminator is in character mode, so its string box stays empty.
    QCOMPARE(form.text(Control::Text3), QString());
    // Lists by position: "NONE" first, the code c at c + 1; lengths at their number; port n at n - 1.
    const QList<std::pair<Control, int>> values = {
        {Control::Option2, 1}, {Control::Option5, 0},  {Control::Combo1, 0},   {Control::Combo2, 3},
        {Control::Combo3, 10}, {Control::Combo4, 0},   {Control::Combo5, 1},   {Control::Combo6, 256},
        {Control::Option4, 1}, {Control::Option6, 0},  {Control::Combo7, 27},  {Control::Check1, 1},
        {Control::Combo11, 2}, {Control::Combo8, 254}, {Control::Combo10, 3},  {Control::Option9, 1},
        {Control::Option8, 0}, {Control::Check2, 0},   {Control::Check3, 1},   {Control::Combo14, 48},
        {Control::Combo9, 33}, {Control::Option10, 0}, {Control::Option11, 1}, {Control::Check4, 1},
        {Control::Combo13, 5}, {Control::Combo12, 1},  {Control::Option13, 1}, {Control::Option12, 0},
        {Control::Check5, 0},  {Control::Check6, 1}};
    // The rule in the comment above, traced through: code 26 lands at index 27, code 255 at 256,
    // and Com-255 at 254. QVERIFY2 stops at the first mismatch and names that control.
    for (const auto &[control, value] : values)
        QVERIFY2(form[control].value == value, qPrintable(controlName(control)));
}

// Each row is a file as loaded. The expected save is that file with the row's tweaks applied on
// top, so a row with no tweaks must round-trip byte for byte.
void TestWizardLoad::loadThenSave_data()
{
    QTest::addColumn<DownloadConfig>("file");
    QTest::addColumn<Tweaks>("changedOnSave"); // applied to the file's values; nothing: saved back unchanged

    const DownloadConfig defaults = DownloadConfig::wizardDefaults();
    const DownloadConfig custom = customConfig();
    QTest::addRow("the wizard's defaults come back unchanged") << defaults << Tweaks{};
    QTest::addRow("every control away from its default comes back unchanged") << custom << Tweaks{};
    // The separator "0" is left out of the tweaks on purpose: code 0 is a real list entry next to
    // NONE and must save back as "0".
    QTest::addRow("codes with leading zeros are saved as their number")
        << tweaked(defaults, {{&DownloadConfig::RecordHeaderChar, "007"}, {&DownloadConfig::FieldSeparatorChar, "0"}})
        << Tweaks{{&DownloadConfig::RecordHeaderChar, "7"}};
    QTest::addRow("header character NONE stays NONE for Save to refuse")
        << tweaked(defaults, {{&DownloadConfig::FileHeaderMode, "1"}, {&DownloadConfig::FileHeaderText, "NONE"}})
        << Tweaks{};
    // Text that is not a number is read as the code 0, which is the entry the header-character
    // option preselects.
    QTest::addRow("header code without a number is the code 0")
        << tweaked(defaults, {{&DownloadConfig::FileHeaderMode, "1"}, {&DownloadConfig::FileHeaderText, "x"}})
        << Tweaks{{&DownloadConfig::FileHeaderText, "0"}};
    // With a mode outside the known ones, the header text is dropped as well. It is saved as an
    // empty string.
    QTest::addRow("unknown header mode leaves None")
        << tweaked(defaults, {{&DownloadConfig::FileHeaderMode, "3"}, {&DownloadConfig::FileHeaderText, "65"}})
        << Tweaks{{&DownloadConfig::FileHeaderMode, "0"}, {&DownloadConfig::FileHeaderText, ""}};
    QTest::addRow("the splash window is never kept")
        << tweaked(defaults, {{&DownloadConfig::SplashScreen, "1"}}) << Tweaks{{&DownloadConfig::SplashScreen, "0"}};
    QTest::addRow("end message off forgets its text")
        << tweaked(defaults, {{&DownloadConfig::EndMessageEnabled, "0"}, {&DownloadConfig::EndMessageText, "<ETX>"}})
        << Tweaks{{&DownloadConfig::EndMessageText, "NONE"}};
    // Combo11 index 1, which ticking Check1 selects, is the <EOF> entry that an unknown message
    // falls back to.
    QTest::addRow("unknown end message keeps the <EOF> that ticking offered")
        << tweaked(defaults, {{&DownloadConfig::EndMessageText, "<BYE>"}})
        << Tweaks{{&DownloadConfig::EndMessageText, "<EOF>"}};
    QTest::addRow("unknown BAUD rate keeps 9600")
        << tweaked(defaults, {{&DownloadConfig::BaudRate, "1200"}}) << Tweaks{{&DownloadConfig::BaudRate, "9600"}};
    QTest::addRow("unknown existing-file action keeps overwrite")
        << tweaked(defaults, {{&DownloadConfig::ExistingFileAction, "7"}})
        << Tweaks{{&DownloadConfig::ExistingFileAction, ExistingFileCode::Overwrite}};
    QTest::addRow("ask before overwriting is kept")
        << tweaked(defaults, {{&DownloadConfig::ExistingFileAction, ExistingFileCode::Ask}}) << Tweaks{};
    // With the flag off, the values are dropped rather than checked. A filler of 300 passes here,
    // but it fails load in valueNoControlCanTake once the flag is on.
    QTest::addRow("a length without its fixed-length flag is dropped")
        << tweaked(defaults, {{&DownloadConfig::BarcodeLength, "99"}, {&DownloadConfig::QuantityFiller, "300"}})
        << Tweaks{{&DownloadConfig::BarcodeLength, "VARIABLE"}, {&DownloadConfig::QuantityFiller, "NONE"}};
    // The custom record has fixed length on. The fallback matches the filler index 49, which is
    // code 48, that ticking the box selects.
    QTest::addRow("fixed length with filler NONE keeps the preselected 48")
        << tweaked(custom, {{&DownloadConfig::BarcodeFiller, "NONE"}})
        << Tweaks{{&DownloadConfig::BarcodeFiller, "48"}};
    QTest::addRow("fixed length without an alignment keeps the preselected left")
        << tweaked(custom, {{&DownloadConfig::BarcodeAlign, "N"}}) << Tweaks{{&DownloadConfig::BarcodeAlign, "L"}};
    QTest::addRow("use quantity read as a number")
        << tweaked(custom, {{&DownloadConfig::UseQuantity, "01"}}) << Tweaks{{&DownloadConfig::UseQuantity, "1"}};
    QTest::addRow("use quantity neither 0 nor 1 leaves the box clear")
        << tweaked(defaults, {{&DownloadConfig::UseQuantity, "2"}}) << Tweaks{{&DownloadConfig::UseQuantity, "0"}};
}

// putFields must accept every row. The record is then rebuilt from the controls alone, as Save
// would see it.
void TestWizardLoad::loadThenSave()
{
    QFETCH(DownloadConfig, file);
    QFETCH(Tweaks, changedOnSave);
    WizardForm form;
    QVERIFY(putFields(form, file));
    const QStringList wrong = fieldDifferences(assembleRecord(form), tweaked(file, changedOnSave));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Each row is the wizard defaults plus one value outside what a control can hold. The bounds shown
// are codes 0 to 255, ports 1 to 255 written as "Com-" plus digits only, and fixed lengths up to
// 48.
void TestWizardLoad::valueNoControlCanTake_data()
{
    QTest::addColumn<Tweaks>("tweaks");
    QTest::addRow("separator code above 255") << Tweaks{{&DownloadConfig::FieldSeparatorChar, "256"}};
    QTest::addRow("negative separator code") << Tweaks{{&DownloadConfig::RecordHeaderChar, "-1"}};
    // The mode is set to 1 so the header code is actually read; under another mode the text is
    // dropped without being checked.
    QTest::addRow("header code above 255")
        << Tweaks{{&DownloadConfig::FileHeaderMode, "1"}, {&DownloadConfig::FileHeaderText, "300"}};
    QTest::addRow("terminator code above 255")
        << Tweaks{{&DownloadConfig::FileTerminatorMode, "1"}, {&DownloadConfig::FileTerminatorText, "1000"}};
    QTest::addRow("port 0") << Tweaks{{&DownloadConfig::ComPort, "Com-0"}};
    QTest::addRow("port above 255") << Tweaks{{&DownloadConfig::ComPort, "Com-256"}};
    QTest::addRow("port not a number") << Tweaks{{&DownloadConfig::ComPort, "Com-x"}};
    QTest::addRow("port with letters after it") << Tweaks{{&DownloadConfig::ComPort, "Com-1a"}};
    QTest::addRow("port without its prefix") << Tweaks{{&DownloadConfig::ComPort, "COM1"}};
    QTest::addRow("fixed length above 48")
        << Tweaks{{&DownloadConfig::BarcodeFixedLength, "1"}, {&DownloadConfig::BarcodeLength, "49"}};
    QTest::addRow("fixed filler above 255")
        << Tweaks{{&DownloadConfig::QuantityFixedLength, "1"}, {&DownloadConfig::QuantityFiller, "256"}};
}

// Only the return value is checked here. What the controls hold after a failure is checked in
// failureKeepsWhatResetDoesNotTouch.
void TestWizardLoad::valueNoControlCanTake()
{
    QFETCH(Tweaks, tweaks);
    WizardForm form;
    QVERIFY(!putFields(form, tweaked(DownloadConfig::wizardDefaults(), tweaks)));
}

// Two failing loads, one of a missing file and one of a cut-short file. Afterwards the form must
// still equal a fresh WizardForm, so a file that cannot be read in full changes no control.
void TestWizardLoad::unreadableFileChangesNoControl()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kovwiz.cfg"));
    WizardForm form;
    QVERIFY(!loadForm(form, path));
    // Writes a complete file first, so the cut below removes only its end.
    QVERIFY(writeConfigFile(path, customConfig()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Thirteen lines: the last field never begins.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Keeps every byte before the last quoted "1", which is where the final field starts.
    file.write(bytes.left(bytes.lastIndexOf("\"1\"")));
    file.close();
    QVERIFY(!loadForm(form, path));
    QVERIFY(form == WizardForm());
}

// putFields fails at the bad port but keeps the fields it took before it. This test pins which of
// those survive Reset.
void TestWizardLoad::failureKeepsWhatResetDoesNotTouch()
{
    WizardForm form;
    // Only the port differs from the custom record, so the failure can come from that field alone.
    QVERIFY(!putFields(form, tweaked(customConfig(), {{&DownloadConfig::ComPort, "Com-0"}})));
    resetForm(form);
    // "Use Quantity" came before the bad port; Reset leaves it alone.
    QCOMPARE(assembleRecord(form), tweaked(DownloadConfig::wizardDefaults(), {{&DownloadConfig::UseQuantity, "1"}}));
}

// Starts from a form where every control, including the splash and end-message boxes, is away from
// its default. This way Reset has to restore each one.
void TestWizardLoad::resetGivesTheWizardDefaults()
{
    WizardForm form;
    // Use Quantity is cleared here because Reset leaves that box alone. Left at 1, it would differ
    // from the defaults for that reason only.
    QVERIFY(putFields(form, tweaked(customConfig(), {{&DownloadConfig::UseQuantity, "0"},
                                                     {&DownloadConfig::SplashScreen, "1"},
                                                     {&DownloadConfig::EndMessageEnabled, "0"}})));
    resetForm(form);
    const QStringList wrong = fieldDifferences(assembleRecord(form), DownloadConfig::wizardDefaults());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Runs under a core application without widgets, since only WizardForm is exercised.
QTEST_GUILESS_MAIN(TestWizardLoad)
#include "tst_wizardload.moc"
