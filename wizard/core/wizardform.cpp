// SPDX-License-Identifier: GPL-3.0-or-later

#include "wizardform.h"

#include "downloadconfig.h"

#include <span>

namespace {

// The lists that start with "NONE" and then hold the codes 0 to 255, 257 entries in all, matching
// ListIndex::CharacterCount.
bool isCharacterList(Control list)
{
    switch (list) {
    case Control::Combo1:
    case Control::Combo2:
    case Control::Combo3:
    case Control::Combo4:
    case Control::Combo5:
    case Control::Combo6:
    case Control::Combo7:
    case Control::Combo9:
    case Control::Combo12:
        return true;
    default:
        return false;
    }
}

// The option buttons that share a frame; selecting one clears the others.
std::span<const Control> optionFrame(Control option)
{
    // Only runRule calls this, and only for an option button; any control not named below falls to
    // the quantity alignment pair.
    static constexpr Control header[] = {Control::Option1, Control::Option2, Control::Option5};
    static constexpr Control terminator[] = {Control::Option3, Control::Option4, Control::Option6};
    static constexpr Control existingFile[] = {Control::Option7, Control::Option8, Control::Option9};
    static constexpr Control barcodeAlign[] = {Control::Option10, Control::Option11};
    static constexpr Control quantityAlign[] = {Control::Option12, Control::Option13};
    const auto group = [](const auto &members) { return std::span<const Control>(members); };
    switch (option) {
    case Control::Option1:
    case Control::Option2:
    case Control::Option5:
        return group(header);
    case Control::Option3:
    case Control::Option4:
    case Control::Option6:
        return group(terminator);
    case Control::Option7:
    case Control::Option8:
    case Control::Option9:
        return group(existingFile);
    case Control::Option10:
    case Control::Option11:
        return group(barcodeAlign);
    default:
        return group(quantityAlign);
    }
}

} // namespace

// Rests on the enum's order: text boxes, then option buttons, then check boxes, then lists, each
// kind in one run. A control added out of that order gets the wrong kind and the wrong name.
ControlKind kindOf(Control control)
{
    if (control <= Control::Text3)
        return ControlKind::TextBox;
    if (control <= Control::Option13)
        return ControlKind::OptionButton;
    if (control <= Control::Check6)
        return ControlKind::CheckBox;
    return ControlKind::List;
}

QString controlName(Control control)
{
    // The number is the control's place within its kind plus one; for Combo7 the enum value is 28
    // and Combo1's is 22, giving 28 - 22 + 1 = 7.
    const int n = static_cast<int>(control);
    switch (kindOf(control)) {
    case ControlKind::TextBox:
        return QStringLiteral("Text%1").arg(n - static_cast<int>(Control::Text1) + 1);
    case ControlKind::OptionButton:
        return QStringLiteral("Option%1").arg(n - static_cast<int>(Control::Option1) + 1);
    case ControlKind::CheckBox:
        return QStringLiteral("Check%1").arg(n - static_cast<int>(Control::Check1) + 1);
    case ControlKind::List:
        break;
    }
    return QStringLiteral("Combo%1").arg(n - static_cast<int>(Control::Combo1) + 1);
}

QStringList listEntries(Control list)
{
    QStringList entries;
    // "NONE" at index 0 and code c at c + 1, the layout ListIndex::NoCharacter and codeIndex
    // assume.
    if (isCharacterList(list)) {
        entries.reserve(ListIndex::CharacterCount);
        entries << QString::fromLatin1(ConfigToken::None);
        for (int code = 0; code <= 255; ++code)
            entries << QString::number(code);
    } else if (list == Control::Combo13 || list == Control::Combo14) {
        // "VARIABLE" at index 0 and each length at its own index, 49 entries.
        entries.reserve(ListIndex::LengthCount);
        entries << QString::fromLatin1(ConfigToken::Variable);
        for (int length = 1; length <= 48; ++length)
            entries << QString::number(length);
    } else if (list == Control::Combo8) {
        // No leading entry: index i is port i + 1, so "Com-1" sits at index 0.
        entries.reserve(ListIndex::PortCount);
        for (int port = 1; port <= 255; ++port)
            entries << QStringLiteral("Com-%1").arg(port);
    } else if (list == Control::Combo10) {
        entries = {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200")};
    } else if (list == Control::Combo11) {
        // Index 1 is "<EOF>", the entry the Check1 rule picks when the box is ticked.
        entries = {QString::fromLatin1(ConfigToken::None), QStringLiteral("<EOF>"), QStringLiteral("<ETX>"),
                   QStringLiteral("<EOT>")};
    }
    return entries;
}

QByteArray listText(Control list, int index)
{
    // Computed rather than looked up: saving and the preview ask for it on every change.
    if (isCharacterList(list))
        return index == ListIndex::NoCharacter ? QByteArray(ConfigToken::None) : QByteArray::number(index - 1);
    if (list == Control::Combo13 || list == Control::Combo14)
        return index == ListIndex::Variable ? QByteArray(ConfigToken::Variable) : QByteArray::number(index);
    if (list == Control::Combo8)
        return "Com-" + QByteArray::number(index + 1);
    // Any other list is looked up in full; an index outside its entries, such as -1, gives an
    // empty array.
    const QStringList entries = listEntries(list);
    return index >= 0 && index < entries.size() ? entries.at(index).toLatin1() : QByteArray();
}

WizardForm::WizardForm()
{
    // Values are written straight into the slots, so no rule runs here; the disabled controls
    // below are the ones the selected "None" options and the unticked boxes would disable.
    at(Control::Text1).text = QString::fromLatin1(ConfigToken::DefaultOutputFile);
    at(Control::Combo3).value = ListIndex::codeIndex(124);
    at(Control::Combo4).value = ListIndex::codeIndex(124);
    at(Control::Combo10).value = 2; // "9600"
    for (Control c : {Control::Option5, Control::Option6, Control::Option8})
        at(c).value = 1;
    for (Control c : {Control::Combo1, Control::Combo7, Control::Combo11, Control::Combo14, Control::Combo13,
                      Control::Combo9, Control::Combo12, Control::Text2, Control::Text3, Control::Option10,
                      Control::Option11, Control::Option12, Control::Option13})
        enable(c, false);
}

void WizardForm::set(Control control, int value)
{
    // Returning on an unchanged value stops rules that set each other from looping: Option6 clears
    // Check1, whose rule sets Combo11 to 0, whose rule sets Check1 to 0 again, which is already 0
    // and ends there.
    if (at(control).value == value)
        return;
    at(control).value = value;
    runRule(control);
}

void WizardForm::setText(Control textBox, const QString &text)
{
    // No rule is tied to a text box, so none runs here.
    at(textBox).text = text;
}

void WizardForm::clearSiblings(Control option)
{
    // Siblings are cleared directly rather than through set(), so their rules do not run.
    for (Control other : optionFrame(option))
        if (other != option)
            at(other).value = 0;
}

void WizardForm::fixedLengthTicked(Control check, bool ticked)
{
    // Check3 drives the barcode half and Check4 the quantity half; in the quantity frame Option13
    // is the left button and Option12 the right.
    const bool barcode = check == Control::Check3;
    const Control length = barcode ? Control::Combo14 : Control::Combo13;
    const Control filler = barcode ? Control::Combo9 : Control::Combo12;
    const Control left = barcode ? Control::Option10 : Control::Option13;
    const Control right = barcode ? Control::Option11 : Control::Option12;
    // Ticking gives length 1, filler code '0' and left alignment. Selecting left through set()
    // runs its rule, which clears the right button of the same frame.
    if (ticked) {
        set(length, 1);
        enable(length, true);
        enable(filler, true);
        set(filler, ListIndex::codeIndex('0'));
        enable(left, true);
        enable(right, true);
        set(left, 1);
    } else {
        set(length, ListIndex::Variable);
        enable(length, false);
        set(filler, ListIndex::NoCharacter);
        enable(filler, false);
        set(left, 0);
        set(right, 0);
        enable(left, false);
        enable(right, false);
    }
}

void WizardForm::runRule(Control changed)
{
    // For a list this is true for any index other than 0.
    const bool on = isChecked(changed);
    if (kindOf(changed) == ControlKind::OptionButton) {
        // Option buttons act only when they become selected.
        if (!on)
            return;
        // Siblings are cleared before the control's own rule, so the rules below see a frame with
        // just one selection.
        clearSiblings(changed);
    }
    switch (changed) {
    case Control::Option1:   // header "Characher (ASCII)"
    case Control::Option4: { // terminator "Characher (ASCII)"
        const bool header = changed == Control::Option1;
        const Control list = header ? Control::Combo1 : Control::Combo7;
        const Control string = header ? Control::Text2 : Control::Text3;
        enable(list, true);
        setText(string, QString());
        enable(string, false);
        set(list, ListIndex::codeIndex(0));
        break;
    }
    case Control::Option2:   // header "String"
    case Control::Option3: { // terminator "String"
        const bool header = changed == Control::Option2;
        const Control list = header ? Control::Combo1 : Control::Combo7;
        set(list, ListIndex::NoCharacter);
        enable(list, false);
        enable(header ? Control::Text2 : Control::Text3, true);
        break;
    }
    case Control::Option5: // header "None"
        setText(Control::Text2, QString());
        set(Control::Combo1, ListIndex::NoCharacter);
        enable(Control::Combo1, false);
        enable(Control::Text2, false);
        break;
    case Control::Option6: // terminator "None": the end message goes too
        setText(Control::Text3, QString());
        set(Control::Combo7, ListIndex::NoCharacter);
        enable(Control::Combo7, false);
        set(Control::Check1, 0);
        enable(Control::Text3, false);
        break;
    case Control::Check1:
        set(Control::Combo11, on ? 1 : 0); // "<EOF>" or "NONE"
        enable(Control::Combo11, on);
        break;
    case Control::Combo11:
        // Picking "NONE" unticks Check1; Check1's rule then sets this list to 0, which it already
        // holds, so no rule runs again.
        if (index(Control::Combo11) == 0) {
            set(Control::Check1, 0);
            enable(Control::Combo11, false);
        }
        break;
    case Control::Check3:
    case Control::Check4:
        fixedLengthTicked(changed, on);
        break;
    default:
        // Every other control changes only its own value.
        break;
    }
}
