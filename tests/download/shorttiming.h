// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycletiming.h"

// Dravon's pauses for the tests that are not about them: a few hundredths of a second where the program waits a
// second or two. The simulator answers within a few milliseconds (several times that under the sanitizers on a
// loaded machine), so the waits for an answer and the end-of-data silence stay well above it. A test about a pause
// sets that pause back to the program's own value, CycleTiming{}.
inline CycleTiming shortTiming()
{
    CycleTiming timing;
    timing.StartDelayMs = 20;
    timing.SplashMs = 50;
    timing.AfterQueryMs = 20;
    timing.AnswerWaitMs = 500;
    timing.VersionGatherMs = 100;
    timing.VersionShownMs = 20;
    timing.CountGatherMs = 100;
    timing.BeforeDownloadMs = 20;
    timing.NoDataShownMs = 50;
    timing.OffLineBlinkMs = 50;
    timing.ReconnectDelayMs = 150;
    timing.DownloadStartMs = 20;
    timing.DownloadSilenceMs = 300;
    timing.BeforeClearMs = 20;
    timing.DoneShownMs = 50;
    return timing;
}
