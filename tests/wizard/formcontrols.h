// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "wizardform.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// One change to one control: a value for buttons and lists, a text for text boxes.
struct FormStep
{
    Control control;
    int value = 0;
    QString text;
};
using FormSteps = QList<FormStep>;

inline FormStep select(Control c, int value = 1)
{
    return {c, value, {}};
}
inline FormStep type(Control c, const QString &text)
{
    return {c, 0, text};
}

// Reaching the wizard window's controls by their designed names, as a screen reader or a script would.
namespace FormControls {

// Sets a value the way a program does (no click): only the value-changed signals can run the rules.
void setValue(QWidget &window, Control control, int value);
void setText(QWidget &window, Control control, const QString &text);
void apply(QWidget &window, const FormStep &step);
// Every control of the window as the widgets show it.
WizardForm read(const QWidget &window);
void click(QWidget &window, const char *button);

// "Combo9: value 0 enabled" lines where the two forms differ, for readable failures.
QStringList differences(const WizardForm &actual, const WizardForm &expected);

} // namespace FormControls
