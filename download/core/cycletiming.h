// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The download program's pauses and waits, in milliseconds. The scanner needs the pauses after a frame before it
// answers in full; the others keep a step's text on screen long enough to be read.
namespace CycleTiming {

// Timer2: "Waiting..." shows this long before the first query; the splash window stays up as long.
inline constexpr int StartDelayMs = 1000;
inline constexpr int SplashMs = 1000;
// After a query frame, before its answer is waited for.
inline constexpr int AfterQueryMs = 100;
// The first byte of an answer must come within this; the wait lets no window events run.
inline constexpr int AnswerWaitMs = 1000;
// After the first byte of the version answer, for the rest of it; then the answer stays on screen.
inline constexpr int VersionGatherMs = 1000;
inline constexpr int VersionShownMs = 800;
// After the first byte of the record-count answer, for the rest of it.
inline constexpr int CountGatherMs = 800;
// Between the count and the download.
inline constexpr int BeforeDownloadMs = 500;
// "No Data present exiting..." stays this long before the program ends.
inline constexpr int NoDataShownMs = 2000;
// Each half of the "Off Line" blink while the scanner is away.
inline constexpr int OffLineBlinkMs = 500;
// A Bluetooth scanner out of reach: the next connection attempt starts this long after the last one failed (or the
// link went), with "Off Line" shown for the first OffLineBlinkMs of it.
inline constexpr int ReconnectDelayMs = 2000;
// Before and after "Downloading please wait...": the first records wait in the buffer meanwhile.
inline constexpr int DownloadStartMs = 500;
// "Clearing memory..." shows this long before the clear frame goes out; "Done...   Quit..." as long before the end.
inline constexpr int BeforeClearMs = 1000;
inline constexpr int DoneShownMs = 1000;

} // namespace CycleTiming
