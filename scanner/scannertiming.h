// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The scanner protocol's limits and pauses, in milliseconds, shared by both talking programs. A value, passed to
// what waits: the programs use these defaults, tests that are not about the pauses pass shorter ones.
struct ScannerTiming
{
    // The scanner sends no end marker after its records: this much silence ends the download.
    int DownloadSilenceMs = 2000;
    // Reply limits, counted from sending: the record count takes longest, a reply that is dropped anyway shortest.
    int CountReplyLimitMs = 5000;
    int ReplyLimitMs = 3000;
    int ShortReplyLimitMs = 1000;
    // Between the two frames of the buzzer test, between the vibrator test's frames, and after Power Off before the
    // port is closed.
    int BuzzerPauseMs = 600;
    int VibratorPauseMs = 1000;
    int PowerOffPauseMs = 1500;
};
