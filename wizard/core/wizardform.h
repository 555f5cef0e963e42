// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// The wizard window's controls that hold a value, by their designed names.
enum class Control {
    Text1,
    Text2,
    Text3,
    Option1,
    Option2,
    Option3,
    Option4,
    Option5,
    Option6,
    Option7,
    Option8,
    Option9,
    Option10,
    Option11,
    Option12,
    Option13,
    Check1,
    Check2,
    Check3,
    Check4,
    Check5,
    Check6,
    Combo1,
    Combo2,
    Combo3,
    Combo4,
    Combo5,
    Combo6,
    Combo7,
    Combo8,
    Combo9,
    Combo10,
    Combo11,
    Combo12,
    Combo13,
    Combo14,
};
inline constexpr int ControlCount = static_cast<int>(Control::Combo14) + 1;

enum class ControlKind { TextBox, OptionButton, CheckBox, List };

ControlKind kindOf(Control control);
// The designed name, which is also the widget's objectName: "Combo7".
QString controlName(Control control);

// The entries of a list, filled once when the window opens.
QStringList listEntries(Control list);
// The text of a list entry, as it goes into kovwiz.cfg.
QByteArray listText(Control list, int index);

// Where the entries sit in the lists, as loading and the rules pick them.
namespace ListIndex {
// "NONE" heads every character list; the code c stands at c + 1.
inline constexpr int NoCharacter = 0;
inline constexpr int codeIndex(int code)
{
    return code + 1;
}
// "VARIABLE" heads the length lists; the length n stands at n.
inline constexpr int Variable = 0;
inline constexpr int CharacterCount = 257;
inline constexpr int LengthCount = 49;
inline constexpr int PortCount = 255;
} // namespace ListIndex

// One control as the window shows it: a ticked box or selected option has value 1, a list its current
// index; text boxes keep their text.
struct ControlState
{
    int value = 0;
    QString text;
    bool enabled = true;

    friend bool operator==(const ControlState &, const ControlState &) = default;
};

// The wizard window's controls as plain values, with the enabling rules that tie them together. The window
// copies its widgets in, lets this class decide, and copies the result back.
class WizardForm
{
public:
    // The initial fill: the controls as the window shows them before anything is loaded.
    WizardForm();

    const ControlState &operator[](Control control) const { return m_controls[slot(control)]; }
    bool isChecked(Control control) const { return (*this)[control].value != 0; }
    int index(Control list) const { return (*this)[list].value; }
    QString text(Control textBox) const { return (*this)[textBox].text; }
    QByteArray listText(Control list) const { return ::listText(list, index(list)); }

    // A change made by the program (loading, resetting, saving, a rule): when the value really changes, the
    // control's rule runs, as it would for the user.
    void set(Control control, int value);
    void setText(Control textBox, const QString &text);

    // Takes a control's state as the window holds it, without running any rule.
    void take(Control control, const ControlState &state) { m_controls[slot(control)] = state; }

    // The enabling rules, one for every control: what the value that `changed` now holds does to its
    // companions. The window runs it after a value changed there; set() runs it for the program's changes.
    void runRule(Control changed);

    friend bool operator==(const WizardForm &, const WizardForm &) = default;

private:
    static std::size_t slot(Control control) { return static_cast<std::size_t>(control); }
    ControlState &at(Control control) { return m_controls[slot(control)]; }
    void enable(Control control, bool enabled) { at(control).enabled = enabled; }
    // Selecting an option clears the others of its frame.
    void clearSiblings(Control option);
    void fixedLengthTicked(Control check, bool ticked);

    std::array<ControlState, ControlCount> m_controls;
};
