// SPDX-License-Identifier: GPL-3.0-or-later

#include "formload.h"

#include "configfile.h"
#include "downloadconfig.h"
#include "recordformatter.h"

#include <QFile>

#include <optional>

namespace {

// A character code's place in its list: "NONE" heads it, the code c stands at c + 1. A code the list does not
// hold gives nothing.
std::optional<int> codePosition(const QByteArray &text)
{
    // "NONE" is matched before any number is read, so it never reaches the 0–255 range test.
    if (text == ConfigToken::None)
        return ListIndex::NoCharacter;
    const int code = readLeadingWholeNumber(text);
    // A negative result or one above 255 selects nothing. For example, "124" gives codeIndex(124),
    // and "300" gives nothing.
    if (code < 0 || code > 255)
        return std::nullopt;
    return ListIndex::codeIndex(code);
}

// Leaves the list untouched when the code is not listed; false then tells the caller to stop Load.
bool selectCode(WizardForm &form, Control list, const QByteArray &text)
{
    const std::optional<int> position = codePosition(text);
    if (position)
        form.set(list, *position);
    return position.has_value();
}

// FileHeaderMode and FileHeaderText, or the terminator's pair, into their frame.
bool putMode(WizardForm &form, const QByteArray &mode, const QByteArray &text, Control none, Control character,
             Control list, Control string, Control stringBox)
{
    // A mode that matches none of the three codes sets no option and still counts as success. The
    // text is widened byte for byte, the reverse of Save's toLatin1.
    if (mode == TextModeCode::NoText) {
        form.set(none, 1);
    } else if (mode == TextModeCode::Character) {
        form.set(character, 1);
        return selectCode(form, list, text);
    } else if (mode == TextModeCode::Text) {
        form.set(string, 1);
        form.setText(stringBox, QString::fromLatin1(text));
    }
    return true;
}

bool putFixedLength(WizardForm &form, const QByteArray &flag, const QByteArray &length, const QByteArray &filler,
                    Control lengthList, Control fillerList)
{
    // Nothing is read unless the side's flag is On, so its length and filler keep what the box
    // preselected. "VARIABLE" also keeps the preselected length.
    if (flag != FlagCode::On)
        return true;
    if (length != ConfigToken::Variable) {
        const int n = readLeadingWholeNumber(length);
        // The length is a list index from 0 to LengthCount − 1; anything else fails Load.
        if (n < 0 || n >= ListIndex::LengthCount)
            return false;
        form.set(lengthList, n);
    }
    return filler == ConfigToken::None || selectCode(form, fillerList, filler);
}

// "Com-12" gives port 12: the text from the fifth character on must be a whole number of a listed port.
std::optional<int> portPosition(const QByteArray &comPort)
{
    // Takes the text from index 4 on, trimmed. The digit test rejects signs that toInt would
    // accept, such as "+5". For example, "Com-12" gives 12 and index 11, while "Com-0" gives
    // nothing.
    const QByteArray number = comPort.mid(4).trimmed();
    const bool digitsOnly =
        !number.isEmpty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool ok = false;
    const int port = digitsOnly ? number.toInt(&ok) : 0;
    if (!ok || port < 1 || port > ListIndex::PortCount)
        return std::nullopt;
    return port - 1;
}

// Exact byte comparison against the values in order; -1 when none matches.
int indexOf(const QByteArray &text, std::initializer_list<const char *> values)
{
    int i = 0;
    for (const char *value : values) {
        if (text == value)
            return i;
        ++i;
    }
    return -1;
}

} // namespace

bool loadForm(WizardForm &form, const QString &path)
{
    DownloadConfig config;
    // putFields runs only after a complete read, so a file that cannot be read leaves every
    // control as it was.
    return readConfigFile(path, config) && putFields(form, config);
}

bool putFields(WizardForm &form, const DownloadConfig &c)
{
    form.setText(Control::Text1, QFile::decodeName(c.OutputFile));

    const double useQuantity = readLeadingNumber(c.UseQuantity);
    // Only exactly 0 or 1 changes the box; any other value leaves "Use Quantity" as it stands.
    if (useQuantity == 1 || useQuantity == 0)
        form.set(Control::Check6, useQuantity == 1 ? 1 : 0);

    // Each step returns false at once, so the controls set earlier keep their new values.
    if (!putMode(form, c.FileHeaderMode, c.FileHeaderText, Control::Option5, Control::Option1, Control::Combo1,
                 Control::Option2, Control::Text2))
        return false;

    // Separators and lists are paired by position; each must be "NONE" or a listed code.
    const QByteArray *const separators[] = {&c.RecordHeaderChar, &c.FieldSeparatorChar, &c.RecordTerminatorChar,
                                            &c.DateSeparatorChar, &c.RecordTerminator2Char};
    const Control separatorLists[] = {Control::Combo2, Control::Combo3, Control::Combo4, Control::Combo5,
                                      Control::Combo6};
    for (std::size_t i = 0; i < std::size(separators); ++i)
        if (!selectCode(form, separatorLists[i], *separators[i]))
            return false;

    if (!putMode(form, c.FileTerminatorMode, c.FileTerminatorText, Control::Option6, Control::Option4, Control::Combo7,
                 Control::Option3, Control::Text3))
        return false;

    if (readLeadingNumber(c.EndMessageEnabled) == 1) {
        form.set(Control::Check1, 1);
        // Positions follow the list, so "NONE" is 0 and "<EOT>" is 3. An unknown text leaves the
        // list as it is.
        const int message = indexOf(c.EndMessageText, {ConfigToken::None, "<EOF>", "<ETX>", "<EOT>"});
        if (message >= 0)
            form.set(Control::Combo11, message);
    } else {
        form.set(Control::Check1, 0);
        form.set(Control::Combo11, 0);
    }

    // Unlike baud rate and existing-file action, a port outside the list fails the whole Load.
    const std::optional<int> port = portPosition(c.ComPort);
    if (!port)
        return false;
    form.set(Control::Combo8, *port);

    const int baudRate = indexOf(c.BaudRate, {"2400", "4800", "9600", "19200"});
    if (baudRate >= 0)
        form.set(Control::Combo10, baudRate);

    const int existingFile =
        indexOf(c.ExistingFileAction, {ExistingFileCode::Ask, ExistingFileCode::Overwrite, ExistingFileCode::Append});
    if (existingFile >= 0)
        form.set(std::array{Control::Option7, Control::Option8, Control::Option9}[std::size_t(existingFile)], 1);

    // The fixed-length boxes are set before putFixedLength, so their rules' preselections are in
    // place for the file's values to replace.
    form.set(Control::Check2, c.ClearMemoryOnExit == FlagCode::On ? 1 : 0);
    form.set(Control::Check3, c.BarcodeFixedLength == FlagCode::On ? 1 : 0);
    form.set(Control::Check4, c.QuantityFixedLength == FlagCode::On ? 1 : 0);

    // Ticking a box above preselected length "1", filler "48" and "left"; the file's values replace them.
    if (!putFixedLength(form, c.BarcodeFixedLength, c.BarcodeLength, c.BarcodeFiller, Control::Combo14,
                        Control::Combo9) ||
        !putFixedLength(form, c.QuantityFixedLength, c.QuantityLength, c.QuantityFiller, Control::Combo13,
                        Control::Combo12))
        return false;

    // "N" or any other text selects neither alignment option.
    if (c.BarcodeAlign == "L" || c.BarcodeAlign == "R")
        form.set(c.BarcodeAlign == "L" ? Control::Option10 : Control::Option11, 1);
    if (c.QuantityAlign == "L" || c.QuantityAlign == "R")
        form.set(c.QuantityAlign == "L" ? Control::Option13 : Control::Option12, 1);

    // The splash window is the download program's business: the wizard never keeps it on.
    form.set(Control::Check5, 0);
    return true;
}

void resetForm(WizardForm &form)
{
    // "Use Quantity" (Check6) is not touched here. The four separator lists below all get code
    // 124.
    form.setText(Control::Text1, QString::fromLatin1(ConfigToken::DefaultOutputFile));
    form.set(Control::Combo1, ListIndex::NoCharacter);
    form.setText(Control::Text2, QString());
    form.set(Control::Option5, 1);

    form.set(Control::Combo2, ListIndex::NoCharacter);
    for (Control list : {Control::Combo3, Control::Combo4, Control::Combo5, Control::Combo6})
        form.set(list, ListIndex::codeIndex(124));

    form.set(Control::Combo7, ListIndex::NoCharacter);
    form.set(Control::Option6, 1);
    form.set(Control::Check1, 1);
    form.setText(Control::Text3, QString());
    // On Combo8, index 0 is "Com-1"; on Combo10, index 2 is "9600".
    form.set(Control::Combo11, 3); // "<EOT>"

    form.set(Control::Combo8, 0);  // "Com-1"
    form.set(Control::Combo10, 2); // "9600"
    form.set(Control::Option8, 1);
    form.set(Control::Check2, 1);

    form.set(Control::Check3, 0);
    form.set(Control::Check4, 0);
    form.set(Control::Check5, 0);
}
