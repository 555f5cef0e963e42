// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formsave.h"
#include "wizardform.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;

// The wizard's window: every control of kovwiz.cfg, the rules between them, Save, Reset Default and Exit.
// It copies its controls into a WizardForm, lets the core decide, and copies the result back.
class Form12 : public QWidget
{
    Q_OBJECT
public:
    // locations: where Save writes kovwiz.cfg, in order; the first one is the copy the wizard reads back.
    explicit Form12(QStringList locations, QWidget *parent = nullptr);

    // Opening: Load, and when that fails the message and Reset. Runs before the window is shown.
    void openForm();
    // After a save in a folder other than home, offer a menu entry that starts dravonProgram in that folder, written
    // into applications (the user's menu folder). Without this, nothing is offered.
    void offerJobMenuEntries(const QString &applications, const QString &dravonProgram);

private:
    void buildWindow();
    // Makes the controls of the window's table; returns the named ones (frames, labels, buttons) by name.
    QHash<QByteArray, QWidget *> buildControls();
    void connectControls();
    QWidget *control(Control c) const { return m_controls[static_cast<std::size_t>(c)]; }

    WizardForm readForm() const;
    void writeForm(const WizardForm &form);
    // After a value changed, by the user or by anyone else: the control's rule, then the preview.
    void valueChanged(Control changed);
    void updatePreview(const WizardForm &form);

    void resetDefault();
    void saveParameters();
    void refuse(const SaveRefusal &refusal);
    void offerJobMenuEntry(const QString &folder);

    QStringList m_locations;
    std::array<QWidget *, ControlCount> m_controls{};
    QString m_applications;
    QString m_dravonProgram;
    QStringList m_entriesDeclined; // folders whose entry was declined in this run: not asked again
    QLabel *m_preview = nullptr;
    bool m_writing = false; // the window is copying a form into its controls: no rule runs meanwhile
};
