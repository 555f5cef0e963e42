// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "configtweaks.h"
#include "fileio.h"
#include "form12.h"
#include "formcontrols.h"
#include "formsave.h"
#include "kestrummessages.h"
#include "modalprobe.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

// The wizard window's flows: opening, Save with its checks and messages, Reset Default, Exit, the preview.
// Each test runs in a fresh working directory with its own list of locations.
namespace {

using Tweaks = ConfigTweaks;
namespace Text = KestrumMessages;

// An empty Tweaks gives the plain wizard defaults.
DownloadConfig defaultsWith(const Tweaks &tweaks)
{
    return tweaked(DownloadConfig::wizardDefaults(), tweaks);
}

// A working directory holding at most kovwiz.cfg, and the wizard's window opened in it.
class WizardRun
{
public:
    explicit WizardRun(std::optional<DownloadConfig> file, QList<MessageBox::Answer> answers = {},
                       std::optional<DownloadConfig> userFile = {})
    {
        // The wizard resolves "kovwiz.cfg" against the current directory, so the run switches into
        // its own folder; the destructor switches back.
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_work.path());
        QDir(m_other.path()).mkpath(QStringLiteral("user"));
        // With std::nullopt the working directory stays empty, and opening then reports a failed
        // load.
        if (file)
            writeConfigFile(workingCopy(), *file);
        if (userFile)
            writeConfigFile(userCopy(), *userFile);
        // These are the working copy's bytes before the window opens; workingCopyUnchanged
        // compares against them later.
        m_before = TestFiles::read(workingCopy());
        // Answers must be queued before the window opens, because opening may already show a box.
        MessageBox::answerForTests(std::move(answers));
        // The relative working-directory name comes first, then the user's copy. The saved box
        // lists the copies in this order.
        window = std::make_unique<Form12>(QStringList{QStringLiteral("kovwiz.cfg"), userCopy()});
        window->openForm();
    }
    ~WizardRun()
    {
        // Members are destroyed in reverse declaration order, which would remove the temporary
        // folders before the public window member. Resetting the window here makes it go first.
        window.reset();
        QDir::setCurrent(m_previousDir);
    }

    QString folder() const { return m_work.path(); }
    QString workingCopy() const { return m_work.filePath(QStringLiteral("kovwiz.cfg")); }
    // The user's menu folder of this run, where Kestrum may add a job's entry.
    QString applications() const { return m_other.filePath(QStringLiteral("applications")); }
    // Points the offer at this run's own applications folder, so nothing reaches the real menu.
    void offerMenuEntries() { window->offerJobMenuEntries(applications(), QStringLiteral("Dravon")); }
    QString userCopy() const { return m_other.filePath(QStringLiteral("user/kovwiz.cfg")); }
    bool workingCopyUnchanged() const { return TestFiles::read(workingCopy()) == m_before; }
    QStringList messages() const
    {
        // A box with the wrong title adds an extra "wrong title: " line before its text, so the
        // mismatch shows in any comparison of the list.
        QStringList texts;
        for (const MessageBox::Shown &shown : MessageBox::shownForTests()) {
            if (shown.title != KestrumMessages::Title)
                texts << QStringLiteral("wrong title: ") + shown.title;
            texts << shown.text;
        }
        return texts;
    }
    // Nothing but kovwiz.cfg may ever appear in the working directory: no trial file, no temporary copy.
    QStringList strayFiles() const
    {
        // Hidden entries and folders count too, so a dot-named temporary copy is caught.
        QStringList names = QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeAll(QStringLiteral("kovwiz.cfg"));
        return names;
    }
    QString preview() const { return window->findChild<QLabel *>(QStringLiteral("Preview"))->text(); }

    std::unique_ptr<Form12> window;

private:
    QTemporaryDir m_work;
    QTemporaryDir m_other;
    QString m_previousDir;
    QByteArray m_before;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry std::optional<DownloadConfig>.
Q_DECLARE_METATYPE(std::optional<DownloadConfig>)

class TestForm12 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void save_data();
    void save();
    void declinedSaveChangesNothing();
    void resetThenSaveWritesTheDefaults();
    void missingOrCorruptedFileShowsTheDefaults_data();
    void missingOrCorruptedFileShowsTheDefaults();
    void unwritableWorkingCopyNeverClaimsSuccess();
    void fullDiskKeepsTheGoodCopiesAndSaysWhy();
    void jobFolderIsOfferedAMenuEntryOnce_data();
    void jobFolderIsOfferedAMenuEntryOnce();
    void exitEndsWithoutSaving();
    void typingAtOpeningReplacesTheName();
    void previewFollowsEveryChange();
    void topButtonsOpenTheirWindowsModally_data();
    void topButtonsOpenTheirWindowsModally();
    void windowAsDesigned();
    void framesHoldTheirControlsApart();
    void comPortListShowsTheScanner();
};

void TestForm12::save_data()
{
    QTest::addColumn<Tweaks>("file");     // kovwiz.cfg in the working directory: the defaults with these changes
    QTest::addColumn<FormSteps>("steps"); // then these changes in the window
    QTest::addColumn<QString>("message"); // after "Save parameters to file ?"
    QTest::addColumn<Tweaks>("saved");    // the defaults with these changes; nothing saved on a refusal
    QTest::addColumn<QString>("focus");   // the box that gets the focus on a refusal
    using C = Control;
    const QString saved = Text::Saved;
    const QString none;

    // The file holds "007" and the saved record holds "7".
    QTest::addRow("codes with leading zeros are saved as their number")
        << Tweaks{{&DownloadConfig::RecordHeaderChar, "007"}} << FormSteps{} << saved
        << Tweaks{{&DownloadConfig::RecordHeaderChar, "7"}} << none;
    // The file turns the splash on, and the saved record is the plain defaults, with the splash
    // off.
    QTest::addRow("the splash window is saved off")
        << Tweaks{{&DownloadConfig::SplashScreen, "1"}} << FormSteps{} << saved << Tweaks{} << none;
    // A header character of NONE read from the file is refused on Save, and the focus goes to the
    // header list Combo1.
    QTest::addRow("header character NONE from the file is refused")
        << Tweaks{{&DownloadConfig::FileHeaderMode, "1"}, {&DownloadConfig::FileHeaderText, "NONE"}} << FormSteps{}
        << Text::NoCharacter << Tweaks{} << QStringLiteral("Combo1");
    QTest::addRow("terminator character NONE is refused")
        << Tweaks{} << FormSteps{select(C::Option4), select(C::Combo7, 0)} << Text::NoCharacter << Tweaks{}
        << QStringLiteral("Combo7");
    // Fixed length with length index 12 but filler index 0 saves the plain defaults: the whole
    // fixed-length setting is dropped.
    QTest::addRow("filler NONE drops the whole fixed length")
        << Tweaks{} << FormSteps{select(C::Check3), select(C::Combo14, 12), select(C::Combo9, 0)} << saved << Tweaks{}
        << none;
    QTest::addRow("length VARIABLE drops the quantity's fixed length")
        << Tweaks{} << FormSteps{select(C::Check4), select(C::Combo13, 0)} << saved << Tweaks{} << none;
    QTest::addRow("empty file name") << Tweaks{} << FormSteps{type(C::Text1, QString())} << Text::FileNameEmpty
                                     << Tweaks{} << QStringLiteral("Text1");
    QTest::addRow("file name in a missing folder")
        << Tweaks{} << FormSteps{type(C::Text1, QStringLiteral("nowhere/OUT.TXT"))} << Text::InvalidFileName << Tweaks{}
        << QStringLiteral("Text1");
    // Both the file name and the header are wrong, but only the file-name message appears, which
    // fixes the order of the checks.
    QTest::addRow("the file name is checked before the header")
        << Tweaks{} << FormSteps{type(C::Text1, QStringLiteral("nowhere/OUT.TXT")), select(C::Option2)}
        << Text::InvalidFileName << Tweaks{} << QStringLiteral("Text1");
    QTest::addRow("empty header string") << Tweaks{} << FormSteps{select(C::Option2)} << Text::StringEmpty << Tweaks{}
                                         << QStringLiteral("Text2");
    QTest::addRow("the header is checked before the terminator")
        << Tweaks{} << FormSteps{select(C::Option3), select(C::Option2)} << Text::StringEmpty << Tweaks{}
        << QStringLiteral("Text2");
    QTest::addRow("empty terminator string")
        << Tweaks{} << FormSteps{select(C::Option3)} << Text::StringEmpty << Tweaks{} << QStringLiteral("Text3");
    QTest::addRow("a quote in the file name would shift every field")
        << Tweaks{} << FormSteps{type(C::Text1, QStringLiteral("OUT\"1.TXT"))} << Text::QuoteInFileName << Tweaks{}
        << QStringLiteral("Text1");
    QTest::addRow("a quote in the header string would shift every field")
        << Tweaks{} << FormSteps{select(C::Option2), type(C::Text2, QStringLiteral("a\",b"))} << Text::QuoteInString
        << Tweaks{} << QStringLiteral("Text2");
    // U+20AC lies outside Latin-1, so it has no single byte. The message names that character.
    QTest::addRow("a terminator character beyond one byte cannot be stored")
        << Tweaks{} << FormSteps{select(C::Option3), type(C::Text3, QStringLiteral("END \u20AC"))}
        << Text::notOneByte(QChar(0x20AC)) << Tweaks{} << QStringLiteral("Text3");
    // U+00E9 is within Latin-1 and is written as the byte 0xE9.
    QTest::addRow("a Latin-1 string is saved as its single bytes")
        << Tweaks{} << FormSteps{select(C::Option3), type(C::Text3, QStringLiteral("Fin, \u00E9t\u00E9"))} << saved
        << Tweaks{{&DownloadConfig::FileTerminatorMode, "2"}, {&DownloadConfig::FileTerminatorText, "Fin, \xE9t\xE9"}}
        << none;
    // The name is stored as QFile::encodeName gives it, the local file-name encoding.
    QTest::addRow("a file name is saved as its bytes on disk")
        << Tweaks{} << FormSteps{type(C::Text1, QStringLiteral("\u00DCbersicht.txt"))} << saved
        << Tweaks{{&DownloadConfig::OutputFile, QFile::encodeName(QStringLiteral("\u00DCbersicht.txt"))}} << none;
    // Length 1 and filler 48 are saved although no step chose them, so Save writes whatever the
    // quantity lists show once Check4 is on.
    QTest::addRow("use quantity and the alignments are saved")
        << Tweaks{} << FormSteps{select(C::Check6), select(C::Check4), select(C::Option12), select(C::Option7)} << saved
        << Tweaks{{&DownloadConfig::UseQuantity, "1"},    {&DownloadConfig::QuantityFixedLength, "1"},
                  {&DownloadConfig::QuantityLength, "1"}, {&DownloadConfig::QuantityFiller, "48"},
                  {&DownloadConfig::QuantityAlign, "R"},  {&DownloadConfig::ExistingFileAction, ExistingFileCode::Ask}}
        << none;
}

void TestForm12::save()
{
    QFETCH(Tweaks, file);
    QFETCH(FormSteps, steps);
    QFETCH(QString, message);
    QFETCH(Tweaks, saved);
    QFETCH(QString, focus);

    // No answers are queued here: every box in these rows takes the message box's own default
    // answer.
    WizardRun run(defaultsWith(file));
    for (const FormStep &step : steps)
        FormControls::apply(*run.window, step);
    FormControls::click(*run.window, "Command2");

    // Exactly two boxes: the question, then either Saved or the refusal.
    QCOMPARE(run.messages(), (QStringList{Text::SaveQuestion, message}));
    QCOMPARE(run.strayFiles(), QStringList());
    // A refusal writes no copy at all and moves the focus to the named box.
    if (!focus.isEmpty()) {
        QVERIFY(run.workingCopyUnchanged());
        QVERIFY(!QFile::exists(run.userCopy()));
        // The focus widget is checked for null before its name is read.
        QVERIFY(run.window->focusWidget());
        QCOMPARE(run.window->focusWidget()->objectName(), focus);
        return;
    }
    DownloadConfig written;
    QVERIFY(readConfigFile(run.workingCopy(), written));
    QCOMPARE(written, defaultsWith(saved));
    // The user copy equals the working copy byte for byte.
    QCOMPARE(TestFiles::read(run.userCopy()), TestFiles::read(run.workingCopy()));
    // What Save cleared stays cleared in the window.
    QCOMPARE(assembleRecord(FormControls::read(*run.window)), written);
}

void TestForm12::declinedSaveChangesNothing()
{
    // The queued No answers the Save question.
    WizardRun run(DownloadConfig::wizardDefaults(), {MessageBox::Answer::No});
    // Fixed length on with length index 0 is a state that Save would clear.
    FormControls::apply(*run.window, select(Control::Check3));
    FormControls::apply(*run.window, select(Control::Combo14, 0));
    const WizardForm before = FormControls::read(*run.window);
    FormControls::click(*run.window, "Command2");
    QCOMPARE(run.messages(), QStringList{Text::SaveQuestion});
    QVERIFY(run.workingCopyUnchanged());
    QVERIFY(!QFile::exists(run.userCopy()));
    // Not even the fixed-length clearing, which comes after the question.
    QVERIFY(FormControls::read(*run.window) == before);
}

// The working file differs from the defaults in many fields, so a partial reset would show in the
// bytes.
void TestForm12::resetThenSaveWritesTheDefaults()
{
    WizardRun run(defaultsWith({{&DownloadConfig::OutputFile, "OTHER.POL"},
                                {&DownloadConfig::FileTerminatorMode, "2"},
                                {&DownloadConfig::FileTerminatorText, "END"},
                                {&DownloadConfig::RecordTerminator2Char, "13"},
                                {&DownloadConfig::ExistingFileAction, ExistingFileCode::Append},
                                {&DownloadConfig::ClearMemoryOnExit, "0"},
                                {&DownloadConfig::BarcodeFixedLength, "1"},
                                {&DownloadConfig::BarcodeLength, "20"},
                                {&DownloadConfig::BarcodeFiller, "32"},
                                {&DownloadConfig::BarcodeAlign, "R"},
                                {&DownloadConfig::EndMessageEnabled, "0"},
                                {&DownloadConfig::ComPort, "Com-9"}}));
    FormControls::click(*run.window, "Command1");
    // Reset Default changes only the window, not the file.
    QVERIFY2(run.workingCopyUnchanged(), "Reset alone writes nothing");
    FormControls::click(*run.window, "Command2");
    // Three boxes in order: the reset question, the save question, Saved.
    QCOMPARE(run.messages(), (QStringList{Text::ResetQuestion, Text::SaveQuestion, Text::Saved}));
    QCOMPARE(TestFiles::read(run.workingCopy()), TestFiles::ResetConfigFile);
    QCOMPARE(TestFiles::read(run.userCopy()), TestFiles::ResetConfigFile);
}

void TestForm12::missingOrCorruptedFileShowsTheDefaults_data()
{
    QTest::addColumn<std::optional<DownloadConfig>>("file");
    // The user copy exists in every row, but only the working directory's copy is read.
    QTest::addRow("no file, although another location holds one") << std::optional<DownloadConfig>();
    // Each remaining row holds one out-of-range or unparsable value, which makes the whole file
    // count as unreadable.
    QTest::addRow("code beyond 255") << std::optional(defaultsWith({{&DownloadConfig::RecordTerminatorChar, "300"}}));
    QTest::addRow("port not a number") << std::optional(defaultsWith({{&DownloadConfig::ComPort, "Com-x"}}));
    QTest::addRow("length beyond 48") << std::optional(
        defaultsWith({{&DownloadConfig::QuantityFixedLength, "1"}, {&DownloadConfig::QuantityLength, "64"}}));
}

void TestForm12::missingOrCorruptedFileShowsTheDefaults()
{
    QFETCH(std::optional<DownloadConfig>, file);
    // The wizard reads back only its working directory's copy, whatever the other locations hold.
    WizardRun run(file, {}, defaultsWith({{&DownloadConfig::ComPort, "Com-5"}}));
    // One LoadFailed box, and the form equals the defaults exactly, not a mix of file and
    // defaults.
    QCOMPARE(run.messages(), QStringList{Text::LoadFailed});
    QCOMPARE(assembleRecord(FormControls::read(*run.window)), DownloadConfig::wizardDefaults());
    // Opening does not rewrite the bad file.
    QVERIFY(run.workingCopyUnchanged());
}

void TestForm12::unwritableWorkingCopyNeverClaimsSuccess()
{
    // With no working copy, opening reports LoadFailed first.
    WizardRun run(std::nullopt);
    // A folder in the way stops even the superuser from replacing the working directory's copy.
    QVERIFY(QDir().mkdir(run.workingCopy()));
    FormControls::click(*run.window, "Command2");
    const QList<MessageBox::Shown> shown = MessageBox::shownForTests();
    QCOMPARE(run.messages(), (QStringList{Text::LoadFailed, Text::SaveQuestion, Text::WorkingCopyNotWritten}));
    // The detail text names the failed path before ": " and the reason.
    QVERIFY2(shown.last().informative.startsWith(run.workingCopy() + QStringLiteral(": ")),
             qPrintable(shown.last().informative));
    // The other locations are still written.
    DownloadConfig written;
    QVERIFY(readConfigFile(run.userCopy(), written));
    QCOMPARE(written, DownloadConfig::wizardDefaults());
}

void TestForm12::fullDiskKeepsTheGoodCopiesAndSaysWhy()
{
    // Both copies differ from the defaults only in the port.
    const DownloadConfig good = defaultsWith({{&DownloadConfig::ComPort, "Com-3"}});
    WizardRun run(good, {}, good);
    const QByteArray userBefore = TestFiles::read(run.userCopy());
    FormControls::apply(*run.window, select(Control::Check6));
    // This room limit applies only to the Save just below. It is lifted again right after the
    // click, before any check can return early and leave it set for later tests.
    setDiskRoomForTests(10);
    FormControls::click(*run.window, "Command2");
    setDiskRoomForTests(-1);

    const QList<MessageBox::Shown> shown = MessageBox::shownForTests();
    QCOMPARE(run.messages(), (QStringList{Text::SaveQuestion, Text::WorkingCopyNotWritten}));
    // The reason is the system's own "No space left on device" text, prefixed by the path.
    QCOMPARE(shown.last().informative, run.workingCopy() + QStringLiteral(": No space left on device"));
    QVERIFY(run.workingCopyUnchanged());
    // The user copy keeps its old bytes too: no copy is left half written.
    QCOMPARE(TestFiles::read(run.userCopy()), userBefore);
    QCOMPARE(run.strayFiles(), QStringList());
}

void TestForm12::jobFolderIsOfferedAMenuEntryOnce_data()
{
    QTest::addColumn<bool>("home");   // the job folder is the home folder
    QTest::addColumn<bool>("answer"); // to the offer
    QTest::addColumn<QStringList>("messages");
    const QStringList saved{Text::SaveQuestion, Text::Saved};
    const QStringList offered = saved + QStringList{Text::MenuEntryQuestion};
    // Taken: after the offer comes the box naming the written entry. The second Save then shows
    // only its question and Saved.
    QTest::addRow("taken: written, then never offered again")
        << false << true << offered + QStringList{Text::menuEntryWritten(QStringLiteral("Dravon (%1)"))} + saved;
    QTest::addRow("declined: not offered again in this run") << false << false << offered + saved;
    // The menu's own Dravon entry starts there already.
    QTest::addRow("home folder: nothing offered") << true << true << saved + saved;
}

void TestForm12::jobFolderIsOfferedAMenuEntryOnce()
{
    QFETCH(bool, home);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    WizardRun run(DownloadConfig::wizardDefaults());
    const QByteArray previousHome = qgetenv("HOME");
    // For the home row, HOME is set to the job folder. The scope guard restores HOME even when a
    // check returns early.
    if (home)
        qputenv("HOME", QFile::encodeName(run.folder()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", previousHome); });
    run.offerMenuEntries();
    // Save, its box, then the offer.
    MessageBox::answerForTests(
        {MessageBox::Answer::Yes, MessageBox::Answer::Ok, answer ? MessageBox::Answer::Yes : MessageBox::Answer::No});
    // Two saves, to show whether the offer comes back.
    FormControls::click(*run.window, "Command2");
    FormControls::click(*run.window, "Command2");

    // The job folder's last name component fills the %1 of "Dravon (%1)".
    const QString name = QFileInfo(run.folder()).fileName();
    messages.replaceInStrings(QStringLiteral("Dravon (%1)"), QStringLiteral("Dravon (%1)").arg(name));
    // On failure the shown texts are printed joined by "|".
    QVERIFY2(run.messages() == messages, qPrintable(run.messages().join(u'|')));
    // The saved box names every copy it wrote: the user-wide one is also every other job's default.
    const MessageBox::Shown savedBox = MessageBox::shownForTests().at(1);
    QCOMPARE(savedBox.informative, Text::writtenTo({run.workingCopy(), run.userCopy()}));

    const QStringList entries = QDir(run.applications()).entryList(QDir::Files);
    // There is exactly one entry only when the offer was taken and the folder is not home.
    QCOMPARE(entries.size(), answer && !home ? 1 : 0);
    if (entries.isEmpty())
        return;
    const QByteArray entry = TestFiles::read(QDir(run.applications()).filePath(entries.first()));
    // The entry starts Dravon in the job folder, given by its encoded path.
    QVERIFY2(entry.contains("\nPath=" + QFile::encodeName(run.folder()) + '\n'), entry.constData());
    QVERIFY2(entry.contains("\nExec=Dravon\n"), entry.constData());
}

void TestForm12::exitEndsWithoutSaving()
{
    WizardRun run(DownloadConfig::wizardDefaults());
    // The window is shown so that hiding it on Exit can be observed.
    run.window->show();
    // An unsaved change, to show that Exit neither asks nor saves.
    FormControls::apply(*run.window, select(Control::Check6));
    FormControls::click(*run.window, "Command3");
    QVERIFY(!run.window->isVisible());
    QVERIFY(run.messages().isEmpty());
    QVERIFY(run.workingCopyUnchanged());
    QVERIFY(!QFile::exists(run.userCopy()));
}

void TestForm12::typingAtOpeningReplacesTheName()
{
    WizardRun run(DownloadConfig::wizardDefaults());
    run.window->show();
    // Focus exists only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), QStringLiteral("Text1"));
    QTest::keyClicks(focused, QStringLiteral("SCANS.TXT"));
    // The typed name replaced the default name instead of being added to it, so the default name
    // must have been selected when the window opened.
    QCOMPARE(run.window->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QStringLiteral("SCANS.TXT"));
}

void TestForm12::previewFollowsEveryChange()
{
    WizardRun run(DownloadConfig::wizardDefaults());
    const QString prefix = QStringLiteral("Sample line:  ");
    // The sample record 8001234567890;3;010224;093015 with the defaults gives its fields joined by
    // "|".
    QCOMPARE(run.preview(), prefix + QStringLiteral("8001234567890|3|010224|093015|"));
    // The list index is the character code plus 1, index 0 being no character: 2 + 1 selects code
    // 2, shown as <STX>.
    FormControls::apply(*run.window, select(Control::Combo2, 2 + 1));
    QCOMPARE(run.preview(), prefix + QStringLiteral("<STX>8001234567890|3|010224|093015|"));
    FormControls::apply(*run.window, select(Control::Check6));
    // Use Quantity turns the line into barcode and quantity; the date and time fields are gone.
    QCOMPARE(run.preview(), prefix + QStringLiteral("<STX>8001234567890|12|"));
    FormControls::apply(*run.window, select(Control::Check4));
    // Length index 4 pads "12" to four places, and filler index 0 + 1 is code 0, shown as two
    // <NUL>s on the left.
    FormControls::apply(*run.window, select(Control::Combo13, 4));
    FormControls::apply(*run.window, select(Control::Combo12, 0 + 1));
    QCOMPARE(run.preview(), prefix + QStringLiteral("<STX>8001234567890|<NUL><NUL>12|"));
    // As Save would write it: no filler, no fixed length.
    FormControls::apply(*run.window, select(Control::Combo12, 0));
    QCOMPARE(run.preview(), prefix + QStringLiteral("<STX>8001234567890|12|"));
}

void TestForm12::topButtonsOpenTheirWindowsModally_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addRow("Command Barcodes") << QStringLiteral("Command4") << QStringLiteral("SOUNDc");
    QTest::addRow("Quantity Barcodes") << QStringLiteral("Command5") << QStringLiteral("SOUNDf");
    QTest::addRow("About") << QStringLiteral("Command6") << QStringLiteral("cards");
}

void TestForm12::topButtonsOpenTheirWindowsModally()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    WizardRun run(DownloadConfig::wizardDefaults());
    run.window->show();
    QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
    // openAndQuit runs the click and reports the window it opened.
    const OpenedWindow opened = openAndQuit([&] { FormControls::click(*run.window, qPrintable(button)); });
    QCOMPARE(opened.name, window);
    // The window must be a modal top-level window.
    QVERIFY(opened.modalTopLevel);
    QVERIFY(run.messages().isEmpty());
    // Without a window manager nobody else hands the keyboard back to the wizard.
    QTRY_COMPARE(QApplication::activeWindow(), run.window.get());
}

// Every control within its frame, none over another, and no frame across its captioned parent's border.
void TestForm12::framesHoldTheirControlsApart()
{
    WizardRun run(DownloadConfig::wizardDefaults());
    run.window->show();
    // Geometry is checked only once the window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    for (const QGroupBox *frame : run.window->findChildren<QGroupBox *>()) {
        // A nested frame is checked against its parent only when the parent shows a caption.
        const auto *outer = qobject_cast<QGroupBox *>(frame->parentWidget());
        // y() is relative to the parent, so the frame must start at least one line of the parent's
        // font height below the parent's top edge.
        if (outer && !outer->title().isEmpty())
            QVERIFY2(frame->y() >= outer->fontMetrics().height(),
                     qPrintable(QStringLiteral("%1 at %2 crosses %3's caption")
                                    .arg(frame->objectName())
                                    .arg(frame->y())
                                    .arg(outer->objectName())));
        // Only visible direct children count; hidden ones may overlap.
        QList<const QWidget *> shown;
        for (const QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                shown << child;
        // Each pair is compared once, since j starts after i.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // frame->rect() is in the frame's own coordinates, the same ones the children's
            // geometry uses.
            QVERIFY2(frame->rect().contains(shown[i]->geometry()),
                     qPrintable(shown[i]->objectName() + QStringLiteral(" leaves ") + frame->objectName()));
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + QStringLiteral(" over ") + shown[j]->objectName()));
        }
    }
}

void TestForm12::windowAsDesigned()
{
    WizardRun run(DownloadConfig::wizardDefaults());
    Form12 &window = *run.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("ZORVALINEX SPP  output file wizard (V. 3.0)"));
    // 7590 twips wide; 9810 high and the preview row under it.
    QCOMPARE(window.width(), 506);
    QVERIFY(window.height() > 654 && window.height() <= 680);
    // A window of one size offers no maximise button: the flags tell the window manager which buttons to show.
    QVERIFY(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    const QList<std::pair<const char *, QString>> frames = {{"Frame1", QStringLiteral("File name")},
                                                            {"Frame2", QStringLiteral("File header")},
                                                            {"Frame3", QStringLiteral("Field separators (ASCII)")},
                                                            {"Frame6", QStringLiteral("Fixed Length (Fill / Cut)")},
                                                            {"Frame7", QString()},
                                                            {"Frame8", QString()},
                                                            {"Frame4", QStringLiteral("File terminator")},
                                                            {"Frame5", QStringLiteral("Hardware")}};
    // Each frame is found by name and has its exact title; Frame7 and Frame8 have none.
    for (const auto &[name, title] : frames) {
        auto *frame = window.findChild<QGroupBox *>(QLatin1String(name));
        QVERIFY2(frame, name);
        QCOMPARE(frame->title(), title);
    }
    // Every caption on the control of its designed name, typos and double blanks as designed.
    const QList<std::pair<const char *, QString>> captions = {
        {"Command4", QStringLiteral("Command Barcodes")},
        {"Command5", QStringLiteral("Quantity Barcodes")},
        {"Command6", QStringLiteral("About")},
        {"Label1", QStringLiteral("Otput File name:")},
        {"Option1", QStringLiteral("Characher (ASCII)")},
        {"Option5", QStringLiteral("None")},
        {"Option2", QStringLiteral("String")},
        {"Label2", QStringLiteral("Rec. Header")},
        {"Label3", QStringLiteral("Barcode | Qty")},
        {"Label4", QStringLiteral("Rec. Terminator")},
        {"Check6", QStringLiteral("Use Quantity")},
        {"Label5", QStringLiteral("Date")},
        {"Label6", QStringLiteral("Rec. terminator")},
        {"Check3", QStringLiteral("Fixed length")},
        {"Label12", QStringLiteral("Barcode Length")},
        {"Option10", QStringLiteral("left")},
        {"Option11", QStringLiteral("Right")},
        {"Label8", QStringLiteral("Filler (ASCII)")},
        {"Check4", QStringLiteral("Fixed Length")},
        {"Label11", QStringLiteral("Quantity Length")},
        {"Option13", QStringLiteral("left")},
        {"Option12", QStringLiteral("Right")},
        {"Label10", QStringLiteral("Filler (ASCII)")},
        {"Option4", QStringLiteral("Characher (ASCII)")},
        {"Option6", QStringLiteral("None")},
        {"Option3", QStringLiteral("String")},
        {"Check1", QStringLiteral("Additional end of file message")},
        {"Label7", QStringLiteral("Com Port")},
        {"Label9", QStringLiteral("BAUD Rate")},
        {"Option7", QStringLiteral("Check existing file on disk")},
        {"Option8", QStringLiteral("Overwrite existing file on disk")},
        {"Option9", QStringLiteral("Append existing file on disk")},
        {"Check2", QStringLiteral("Delete PDT memory on Exit")},
        {"Check5", QStringLiteral("Splash screen")},
        {"Command1", QStringLiteral("Reset Default")},
        {"Command2", QStringLiteral("Save Parameters")},
        {"Command3", QStringLiteral("Exit")},
    };
    for (const auto &[name, caption] : captions) {
        auto *widget = window.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget, name);
        auto *label = qobject_cast<QLabel *>(widget);
        auto *button = qobject_cast<QAbstractButton *>(widget);
        // Every captioned name must be a label or a button, so the caption check below reads the
        // right property.
        QVERIFY2(label || button, name);
        QCOMPARE(label ? label->text() : button->text(), caption);
    }
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Preview"))->toolTip(),
             QStringLiteral("What Dravon writes for the scanned record 8001234567890;3;010224;093015 with these "
                            "choices (without the line end)"));

    // Combo12 has 257 entries: no character plus the codes 0 to 255, as the preview test indexes
    // it. Combo14 has 49, one more than 48, the longest length a file may hold.
    const QList<std::pair<Control, int>> counts = {{Control::Combo1, 257}, {Control::Combo12, 257},
                                                   {Control::Combo11, 4},  {Control::Combo8, 255},
                                                   {Control::Combo10, 4},  {Control::Combo14, 49}};
    for (const auto &[list, count] : counts) {
        auto *combo = window.findChild<QComboBox *>(controlName(list));
        QCOMPARE(combo->count(), count);
        // Fixed lists with no accessible name of their own.
        QVERIFY(!combo->isEditable());
        QVERIFY(combo->accessibleName().isEmpty());
    }
    // isVisible is false for every child until the window is shown.
    window.show();
    for (const char *name : {"Check5", "Combo5", "Combo6", "Label5", "Label6"})
        QVERIFY2(!window.findChild<QWidget *>(QLatin1String(name))->isVisible(), name);
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("Combo4"))->isVisible());
}

void TestForm12::comPortListShowsTheScanner()
{
    // COM 3 is the paired scanner by ports.conf, COM 1 a device that exists; bluetoothd is out of reach, so the
    // scanner is known by its address alone.
    QTemporaryDir setUp;
    // ports.conf under the temporary XDG_CONFIG_HOME maps COM3 to an address.
    QVERIFY(QDir(setUp.path()).mkpath(QStringLiteral("config/zorvalinex")));
    QVERIFY(QDir(setUp.path()).mkpath(QStringLiteral("ports")));
    QVERIFY(
        TestFiles::write(setUp.filePath(QStringLiteral("config/zorvalinex/ports.conf")), "COM3 = 00:11:22:33:44:55\n"));
    // An empty file named COM1 in the folder that SPP_PORTS_DIR names stands for an existing
    // device.
    QVERIFY(TestFiles::write(setUp.filePath(QStringLiteral("ports/COM1")), {}));
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(setUp.filePath(QStringLiteral("config"))));
    qputenv("SPP_PORTS_DIR", QFile::encodeName(setUp.filePath(QStringLiteral("ports"))));
    WizardRun run(DownloadConfig::wizardDefaults());
    auto *ports = run.window->findChild<QComboBox *>(QStringLiteral("Combo8"));
    QVERIFY(ports);
    // Font and tooltip data are read while the popup is open.
    ports->showPopup();
    const auto bold = [ports](int index) { return ports->itemData(index, Qt::FontRole).value<QFont>().bold(); };
    // Index 2 (Com-3) is bold with the scanner's address as its tooltip.
    QVERIFY(bold(2));
    QCOMPARE(ports->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("00:11:22:33:44:55"));
    // Index 0 (Com-1) is bold with its device path as its tooltip, while Com-2 at index 1 is
    // plain.
    QVERIFY(bold(0));
    QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), setUp.filePath(QStringLiteral("ports/COM1")));
    QVERIFY(!bold(1));
    ports->hidePopup();
    // The captions stay what kovwiz.cfg gets.
    QCOMPARE(ports->itemText(0), QStringLiteral("Com-1"));
    QCOMPARE(ports->itemText(2), QStringLiteral("Com-3"));
    qunsetenv("SPP_PORTS_DIR");
    qputenv("XDG_CONFIG_HOME", configHome);
}

// QTEST_MAIN builds a QApplication, which the widgets need, unlike the GUI-less tests.
QTEST_MAIN(TestForm12)
#include "tst_form12.moc"
