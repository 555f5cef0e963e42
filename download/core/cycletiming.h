// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scannertiming.h"

// The download program's pauses and waits, in milliseconds. The scanner needs the pauses after a frame before it
// answers in full; the others keep a step's text on screen long enough to be read. The program runs with these
// values; tests that are not about a pause pass shorter ones, the way DownloadLimits is passed.
struct CycleTiming
{
    // Timer2: "Waiting..." shows this long before the first query; the splash window stays up as long.
    int StartDelayMs = 1000;
    int SplashMs = 1000;
    // After a query frame, before its answer is waited for.
    int AfterQueryMs = 100;
    // The first byte of an answer must come within this; the wait lets no window events run.
    int AnswerWaitMs = 1000;
    // After the first byte of the version answer, for the rest of it; then the answer stays on screen.
    int VersionGatherMs = 1000;
    int VersionShownMs = 800;
    // After the first byte of the record-count answer, for the rest of it.
    int CountGatherMs = 800;
    // Between the count and the download.
    int BeforeDownloadMs = 500;
    // "No Data present exiting..." stays this long before the program ends.
    int NoDataShownMs = 2000;
    // Each half of the "Off Line" blink while the scanner is away.
    int OffLineBlinkMs = 500;
    // A Bluetooth scanner out of reach: the next connection attempt starts this long after the last one failed (or
    // the link went), with "Off Line" shown for the first OffLineBlinkMs of it.
    int ReconnectDelayMs = 2000;
    // Before and after "Downloading please wait...": the first records wait in the buffer meanwhile.
    int DownloadStartMs = 500;
    // The scanner sends no end marker after its records: this much silence ends the download.
    int DownloadSilenceMs = ScannerTiming{}.DownloadSilenceMs;
    // "Clearing memory..." shows this long before the clear frame goes out; "Done...   Quit..." as long before the
    // end.
    int BeforeClearMs = 1000;
    int DoneShownMs = 1000;
};
