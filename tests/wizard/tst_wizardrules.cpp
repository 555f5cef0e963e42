// SPDX-License-Identifier: GPL-3.0-or-later

#include "form12.h"
#include "formcontrols.h"
#include "wizardform.h"

#include <QTest>

// The enabling rules, as one table: what a change does to its companions. Every row runs twice: on the core,
// and on the window with values set the way a program sets them (no clicks), since rules must follow values.
namespace {

// One control's expected state, laid over the initial fill to make a row's whole expected form.
struct Expect
{
    Control control;
    ControlState state;
};
using Expects = QList<Expect>;

// A control that ends up other than the initial fill left it: its value and whether it is enabled.
Expect is(Control c, int value, bool enabled = true)
{
    // The text part is left empty, since lists, options and check boxes are compared by value and
    // enabled state.
    return {c, {value, {}, enabled}};
}
// Text boxes keep the value 0 and are compared by string and enabled state.
Expect text(Control c, const QString &value, bool enabled)
{
    return {c, {0, value, enabled}};
}

// The initial fill with the row's differences: every control the row does not name must stay as it was.
WizardForm expectedForm(const Expects &expects)
{
    // Starts from a default form, so every control the row does not name is expected at its
    // initial fill. FormControls::differences then checks all controls, not only the named ones.
    WizardForm form;
    for (const Expect &e : expects)
        form.take(e.control, e.state);
    return form;
}

// Goes through the form's own setters, so each step triggers the rules exactly as a change does in
// the core.
void apply(WizardForm &form, const FormStep &step)
{
    if (kindOf(step.control) == ControlKind::TextBox)
        form.setText(step.control, step.text);
    else
        form.set(step.control, step.value);
}

} // namespace

// Registered so the step lists and expectations can be columns of test data.
Q_DECLARE_METATYPE(FormSteps)
Q_DECLARE_METATYPE(Expects)

class TestWizardRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialFill();
    void rulesInCore_data();
    void rulesInCore();
    // Both slots share one table, so the core and the window must agree on every row.
    void rulesInWindow_data() { rulesInCore_data(); }
    void rulesInWindow();
};

// The designed starting state: value, text and enabled for each listed control, plus the texts
// that show behind three of them.
void TestWizardRules::initialFill()
{
    const WizardForm form;
    const Expects designed = {is(Control::Combo1, 0, false),
                              is(Control::Combo2, 0),
                              is(Control::Combo3, 125),
                              is(Control::Combo4, 125),
                              is(Control::Combo5, 0),
                              is(Control::Combo6, 0),
                              is(Control::Combo7, 0, false),
                              is(Control::Combo11, 0, false),
                              is(Control::Combo8, 0),
                              is(Control::Combo10, 2),
                              is(Control::Combo14, 0, false),
                              is(Control::Combo13, 0, false),
                              is(Control::Combo9, 0, false),
                              is(Control::Combo12, 0, false),
                              is(Control::Option5, 1),
                              is(Control::Option6, 1),
                              is(Control::Option8, 1),
                              is(Control::Option10, 0, false),
                              is(Control::Option11, 0, false),
                              is(Control::Option12, 0, false),
                              is(Control::Option13, 0, false),
                              text(Control::Text2, QString(), false),
                              text(Control::Text3, QString(), false)};
    for (const Expect &e : designed)
        QVERIFY2(form[e.control] == e.state, qPrintable(controlName(e.control)));
    QCOMPARE(form.text(Control::Text1), QStringLiteral("OUTPUT.TXT"));
    // Index 125 shows "124", the list rule of code c at index c + 1.
    QCOMPARE(form.listText(Control::Combo3), QByteArray("124"));
    QCOMPARE(form.listText(Control::Combo10), QByteArray("9600"));
}

// A row whose expectations are empty means the steps must leave the form exactly at the initial
// fill.
void TestWizardRules::rulesInCore_data()
{
    QTest::addColumn<FormSteps>("steps");
    QTest::addColumn<Expects>("expects");
    using C = Control;

    // Index 1 is code 0; index 0 would be NONE.
    QTest::addRow("header character preselects the code 0, not NONE")
        << FormSteps{select(C::Option1)} << Expects{is(C::Option1, 1), is(C::Option5, 0), is(C::Combo1, 1)};
    QTest::addRow("header string frees its box and drops the character")
        << FormSteps{select(C::Option1), select(C::Option2)}
        << Expects{is(C::Option2, 1), is(C::Option5, 0), text(C::Text2, QString(), true)};
    // Switching to None throws away the typed "HDR", so coming back to String shows an empty box.
    QTest::addRow("header None, then String again, leaves the string box empty")
        << FormSteps{select(C::Option2), type(C::Text2, QStringLiteral("HDR")), select(C::Option5), select(C::Option2)}
        << Expects{is(C::Option2, 1), is(C::Option5, 0), text(C::Text2, QString(), true)};
    // The end message set earlier, with Combo11 at 1, survives the header change.
    QTest::addRow("header None touches nothing outside its frame")
        << FormSteps{select(C::Check1), select(C::Option1), select(C::Option5)}
        << Expects{is(C::Check1, 1), is(C::Combo11, 1)};
    QTest::addRow("terminator character preselects the code 0")
        << FormSteps{select(C::Option4)} << Expects{is(C::Option4, 1), is(C::Option6, 0), is(C::Combo7, 1)};
    QTest::addRow("terminator string frees its box and drops the character")
        << FormSteps{select(C::Option4), select(C::Option3)}
        << Expects{is(C::Option3, 1), is(C::Option6, 0), text(C::Text3, QString(), true)};
    // Every step is undone: the end message is unticked and set back to NONE, and the terminator
    // string box is emptied and disabled again.
    QTest::addRow("terminator None also clears the end of file message")
        << FormSteps{select(C::Check1), select(C::Combo11, 3), select(C::Option3),
                     type(C::Text3, QStringLiteral("END")), select(C::Option6)}
        << Expects{};
    QTest::addRow("end message ticked offers <EOF>")
        << FormSteps{select(C::Check1)} << Expects{is(C::Check1, 1), is(C::Combo11, 1)};
    QTest::addRow("end message cleared returns to NONE")
        << FormSteps{select(C::Check1), select(C::Combo11, 2), select(C::Check1, 0)} << Expects{};
    QTest::addRow("NONE as end message clears its box")
        << FormSteps{select(C::Check1), select(C::Combo11, 0)} << Expects{};
    QTest::addRow("another end message keeps its box ticked")
        << FormSteps{select(C::Check1), select(C::Combo11, 3)} << Expects{is(C::Check1, 1), is(C::Combo11, 3)};
    // Index 1 is length 1, and index 49 is filler code 48, following the c + 1 rule. Option10 is
    // the left alignment.
    QTest::addRow("barcode fixed length gives length 1, filler 48 and left at once")
        << FormSteps{select(C::Check3)}
        << Expects{is(C::Check3, 1), is(C::Combo14, 1), is(C::Combo9, 49), is(C::Option10, 1), is(C::Option11, 0)};
    QTest::addRow("barcode fixed length cleared returns VARIABLE, NONE and no alignment")
        << FormSteps{select(C::Check3), select(C::Combo14, 12), select(C::Option11), select(C::Check3, 0)} << Expects{};
    QTest::addRow("quantity fixed length selects its own left option")
        << FormSteps{select(C::Check4)}
        << Expects{is(C::Check4, 1), is(C::Combo13, 1), is(C::Combo12, 49), is(C::Option13, 1), is(C::Option12, 0)};
    // Choosing Option11 clears Option10 but leaves Option13, which belongs to the quantity side.
    QTest::addRow("alignments exclude each other within one side only")
        << FormSteps{select(C::Check3), select(C::Check4), select(C::Option11), select(C::Option12)}
        << Expects{is(C::Check3, 1), is(C::Combo14, 1), is(C::Combo9, 49),  is(C::Option10, 0), is(C::Option11, 1),
                   is(C::Check4, 1), is(C::Combo13, 1), is(C::Combo12, 49), is(C::Option13, 0), is(C::Option12, 1)};
    // Filler index 0 is NONE. The length and alignment stay as they were until Save.
    QTest::addRow("filler NONE alone leaves the box ticked: only Save drops the length")
        << FormSteps{select(C::Check3), select(C::Combo9, 0)}
        << Expects{is(C::Check3, 1), is(C::Combo14, 1), is(C::Combo9, 0), is(C::Option10, 1), is(C::Option11, 0)};
    // Option7 takes the selection from Option8 and nothing else moves.
    QTest::addRow("controls without a rule change only themselves")
        << FormSteps{select(C::Check2),     select(C::Check6),     select(C::Option9),    select(C::Combo2, 3),
                     select(C::Combo3, 45), select(C::Combo8, 11), select(C::Combo10, 0), select(C::Option7)}
        << Expects{is(C::Check2, 1), is(C::Check6, 1),  is(C::Option7, 1), is(C::Option8, 0),
                   is(C::Combo2, 3), is(C::Combo3, 45), is(C::Combo8, 11), is(C::Combo10, 0)};
}

// Values are set straight on the core form, with no window involved.
void TestWizardRules::rulesInCore()
{
    QFETCH(FormSteps, steps);
    QFETCH(Expects, expects);
    WizardForm form;
    for (const FormStep &step : steps)
        apply(form, step);
    const QStringList wrong = FormControls::differences(form, expectedForm(expects));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Values are set on the window's widgets without clicks. The window is then read back into a core
// form so both slots compare against the same expectations.
void TestWizardRules::rulesInWindow()
{
    QFETCH(FormSteps, steps);
    QFETCH(Expects, expects);
    Form12 window({});
    for (const FormStep &step : steps)
        FormControls::apply(window, step);
    const QStringList wrong = FormControls::differences(FormControls::read(window), expectedForm(expects));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Needs a full application, since the window creates widgets.
QTEST_MAIN(TestWizardRules)
#include "tst_wizardrules.moc"
