// SPDX-License-Identifier: GPL-3.0-or-later

#include "formcontrols.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace FormControls {

namespace {

// Looks the control up by the object name controlName gives it. A missing control ends the whole
// test run through qFatal, so callers never get null and never check.
QWidget *find(const QWidget &window, Control control)
{
    auto *widget = window.findChild<QWidget *>(controlName(control));
    if (!widget)
        qFatal("no control %s", qPrintable(controlName(control)));
    return widget;
}

QString describe(Control control, const ControlState &state)
{
    // Gives e.g. "Combo9: value 0 text "" enabled". The two-argument arg fills %3 and %4 in one
    // pass, so a text that itself contains "%4" is not substituted a second time.
    return QStringLiteral("%1: value %2 text \"%3\" %4")
        .arg(controlName(control))
        .arg(state.value)
        .arg(state.text, state.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

} // namespace

void setValue(QWidget &window, Control control, int value)
{
    QWidget *widget = find(window, control);
    // A list takes the value as its index. Any other control is treated as a button: every nonzero
    // value checks it and 0 unchecks it.
    if (auto *box = qobject_cast<QComboBox *>(widget))
        box->setCurrentIndex(value);
    else
        static_cast<QAbstractButton *>(widget)->setChecked(value != 0);
}

void setText(QWidget &window, Control control, const QString &text)
{
    // The cast assumes a line edit. apply sends only TextBox controls here.
    static_cast<QLineEdit *>(find(window, control))->setText(text);
}

void apply(QWidget &window, const FormStep &step)
{
    // The control's kind picks which field of the step is used; the other field is ignored.
    if (kindOf(step.control) == ControlKind::TextBox)
        setText(window, step.control, step.text);
    else
        setValue(window, step.control, step.value);
}

WizardForm read(const QWidget &window)
{
    WizardForm form;
    // Casts each index from 0 to ControlCount - 1 to a Control, so the enum must run without gaps
    // from 0.
    for (int i = 0; i < ControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        const QWidget *widget = find(window, control);
        ControlState state;
        state.enabled = widget->isEnabled();
        // A line edit fills only text and leaves value at its default. A list stores its index,
        // which QComboBox gives as -1 when nothing is selected. A button stores 1 or 0.
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            state.text = edit->text();
        else if (const auto *box = qobject_cast<const QComboBox *>(widget))
            state.value = box->currentIndex();
        else
            state.value = static_cast<const QAbstractButton *>(widget)->isChecked() ? 1 : 0;
        form.take(control, state);
    }
    return form;
}

void click(QWidget &window, const char *button)
{
    auto *b = window.findChild<QAbstractButton *>(QLatin1String(button));
    if (!b)
        qFatal("no button %s", button);
    b->click();
}

QStringList differences(const WizardForm &actual, const WizardForm &expected)
{
    QStringList lines;
    for (int i = 0; i < ControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        // Yields one line per differing control, the widgets' state first and the expected state
        // after ", expected ".
        if (actual[control] != expected[control])
            lines << describe(control, actual[control]) + QStringLiteral(", expected ") +
                         describe(control, expected[control]);
    }
    return lines;
}

} // namespace FormControls
