// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The scanner protocol's limits and pauses, in milliseconds, shared by both talking programs.
namespace ScannerTiming {
// The scanner sends no end marker after its records: this much silence ends the download.
inline constexpr int DownloadSilenceMs = 2000;
// Reply limits, counted from sending: the record count takes longest, a reply that is dropped anyway shortest.
inline constexpr int CountReplyLimitMs = 5000;
inline constexpr int ReplyLimitMs = 3000;
inline constexpr int ShortReplyLimitMs = 1000;
// Between the two frames of the buzzer test, between the vibrator test's frames, and after Power Off before the
// port is closed.
inline constexpr int BuzzerPauseMs = 600;
inline constexpr int VibratorPauseMs = 1000;
inline constexpr int PowerOffPauseMs = 1500;
} // namespace ScannerTiming
