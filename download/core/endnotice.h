// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"

#include <QString>

// What the desktop notification at the end of a run says.
struct EndNotice
{
    // The urgency levels of the desktop's notification service.
    enum class Urgency : quint8 { Low = 0, Normal = 1, Critical = 2 };

    QString summary; // empty when this end needs no notification
    QString body;
    Urgency urgency = Urgency::Normal;

    bool wanted() const { return !summary.isEmpty(); }
};

// The notice for a run whose download cycle ran. Esc gets none: the operator chose that end and knows it; nor does
// the end of the desktop session, whose notification nobody would see. A link lost or records kept are critical:
// the scans are still on the scanner and must be fetched again.
EndNotice endNotice(const CycleResult &result, const RunContext &context);
// The same for a run that ended before the download cycle began; "No" to overwriting gets none.
EndNotice startEndNotice(const StartProblem &problem);
