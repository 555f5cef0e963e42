// SPDX-License-Identifier: GPL-3.0-or-later

#include "formsave.h"

#include "filenamecheck.h"

#include <QFile>

namespace {

bool hasQuote(const QString &text)
{
    return text.contains(QLatin1Char('"'));
}

// A header or terminator string from the frame's "String" box: not empty, no quote, one byte per character.
std::optional<SaveRefusal> checkString(const QString &text, Control box)
{
    if (text.isEmpty())
        return SaveRefusal{SaveRefusal::StringEmpty, box};
    if (hasQuote(text))
        return SaveRefusal{SaveRefusal::QuoteInString, box};
    // Only the first character above 0xFF is reported. For example, "é" (0xE9) passes, but "€"
    // (0x20AC) is refused with that character.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return SaveRefusal{SaveRefusal::NotOneByte, box, c};
    return std::nullopt;
}

std::optional<SaveRefusal> checkMode(const WizardForm &form, Control string, Control stringBox, Control character,
                                     Control list)
{
    // The String option is tested before Character, as in modeFields. A frame set to no text is
    // never refused.
    if (form.isChecked(string))
        return checkString(form.text(stringBox), stringBox);
    if (form.isChecked(character) && form.index(list) == ListIndex::NoCharacter)
        return SaveRefusal{SaveRefusal::NoCharacter, list};
    return std::nullopt;
}

// FileHeaderMode and its text, or the terminator's.
std::pair<QByteArray, QByteArray> modeFields(const WizardForm &form, Control string, Control stringBox,
                                             Control character, Control list)
{
    // toLatin1 gives one byte per character, which checkString requires before Save.
    if (form.isChecked(string))
        return {TextModeCode::Text, form.text(stringBox).toLatin1()};
    if (form.isChecked(character))
        return {TextModeCode::Character, form.listText(list)};
    return {TextModeCode::NoText, ""};
}

QByteArray flag(bool on)
{
    return on ? FlagCode::On : FlagCode::Off;
}

QByteArray align(const WizardForm &form, Control left, Control right)
{
    // If both options are checked, left wins; "N" means neither is.
    return form.isChecked(left) ? "L" : form.isChecked(right) ? "R" : "N";
}

} // namespace

std::optional<SaveRefusal> checkBeforeSave(const WizardForm &form)
{
    // The first refusal wins. For example, an empty name with an empty header string reports only
    // FileNameEmpty.
    const QString name = form.text(Control::Text1);
    if (name.isEmpty())
        return SaveRefusal{SaveRefusal::FileNameEmpty, Control::Text1};
    if (hasQuote(name))
        return SaveRefusal{SaveRefusal::QuoteInFileName, Control::Text1};
    // This check creates and removes a trial file on disk, so it runs only after the cheap text
    // checks pass.
    if (checkOutputFileName(name) == FileNameCheck::FolderMissing)
        return SaveRefusal{SaveRefusal::FileNameInvalid, Control::Text1};
    if (auto refusal = checkMode(form, Control::Option2, Control::Text2, Control::Option1, Control::Combo1))
        return refusal;
    return checkMode(form, Control::Option3, Control::Text3, Control::Option4, Control::Combo7);
}

void clearIncompleteFixedLength(WizardForm &form)
{
    // In this order, each clearing running its rule before the next test.
    const std::pair<Control, Control> unset[] = {{Control::Combo14, Control::Check3},
                                                 {Control::Combo13, Control::Check4},
                                                 {Control::Combo9, Control::Check3},
                                                 {Control::Combo12, Control::Check4}};
    // Index 0 is taken as unset. Once a length clears Check3, the later Combo9 test sees Check3
    // unchecked and does nothing.
    for (const auto &[list, box] : unset)
        if (form.index(list) == 0 && form.isChecked(box))
            form.set(box, 0);
}

DownloadConfig assembleRecord(const WizardForm &form)
{
    DownloadConfig c;
    // The name's own bytes on disk, which is how the download program opens it.
    c.OutputFile = QFile::encodeName(form.text(Control::Text1));
    std::tie(c.FileHeaderMode, c.FileHeaderText) =
        modeFields(form, Control::Option2, Control::Text2, Control::Option1, Control::Combo1);
    c.RecordHeaderChar = form.listText(Control::Combo2);
    c.FieldSeparatorChar = form.listText(Control::Combo3);
    c.RecordTerminatorChar = form.listText(Control::Combo4);
    c.DateSeparatorChar = form.listText(Control::Combo5);
    c.RecordTerminator2Char = form.listText(Control::Combo6);
    std::tie(c.FileTerminatorMode, c.FileTerminatorText) =
        modeFields(form, Control::Option3, Control::Text3, Control::Option4, Control::Combo7);
    c.EndMessageEnabled = flag(form.isChecked(Control::Check1));
    c.EndMessageText = form.listText(Control::Combo11);
    c.ComPort = form.listText(Control::Combo8);
    c.BaudRate = form.listText(Control::Combo10);
    // Option9 overrides Overwrite with Append; with Option7 or nothing checked, the action is Ask.
    c.ExistingFileAction = form.isChecked(Control::Option8) ? ExistingFileCode::Overwrite : ExistingFileCode::Ask;
    if (form.isChecked(Control::Option9))
        c.ExistingFileAction = ExistingFileCode::Append;
    c.ClearMemoryOnExit = flag(form.isChecked(Control::Check2));
    c.BarcodeFixedLength = flag(form.isChecked(Control::Check3));
    c.QuantityFixedLength = flag(form.isChecked(Control::Check4));
    // The lengths and fillers are written from their lists even when the fixed-length boxes are
    // off.
    c.BarcodeLength = form.listText(Control::Combo14);
    c.BarcodeFiller = form.listText(Control::Combo9);
    c.QuantityLength = form.listText(Control::Combo13);
    c.QuantityFiller = form.listText(Control::Combo12);
    c.BarcodeAlign = align(form, Control::Option10, Control::Option11);
    c.QuantityAlign = align(form, Control::Option13, Control::Option12);
    c.SplashScreen = flag(form.isChecked(Control::Check5));
    c.UseQuantity = flag(form.isChecked(Control::Check6));
    return c;
}
