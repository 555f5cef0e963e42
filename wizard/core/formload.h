// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"
#include "wizardform.h"

#include <QString>

// Load: reads the file at path into the controls. False when the file cannot be read completely (no control has
// changed then) or holds a value that its control cannot take (the controls set before it keep what they got).
bool loadForm(WizardForm &form, const QString &path);
// The second half of Load: puts the fields into the controls in their fixed order, each change running its rule.
bool putFields(WizardForm &form, const DownloadConfig &config);
// Reset: the wizard's defaults, each change running its rule; "Use Quantity" keeps its state.
void resetForm(WizardForm &form);
