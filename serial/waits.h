// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>

class SerialPort;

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

// Raised to cut every wait short, e.g. when the operator presses Esc in the middle of a download.
class StopFlag : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void raise();
    bool isRaised() const { return m_raised; }
Q_SIGNALS:
    void raised();

private:
    bool m_raised = false;
};

enum class WaitResult { Input, Timeout, Stopped, LinkLost };

// Drops everything waiting in the receive buffer, e.g. a late reply to an earlier command.
void FlushInput(SerialPort &port);
// Waits ms milliseconds while window events run (at least one pass, even for 0). False when stopped.
bool PauseMs(int ms, const StopFlag *stop = nullptr);
// Sleeps in the event loop until a byte waits, the link fails, stop is raised or msecs pass.
WaitResult waitForInput(SerialPort &port, int msecs, const StopFlag *stop = nullptr);
// Why a reply wait ended: the CR arrived, the limit passed, the wait was stopped, or the device went away.
enum class ReplyEnd { Reply, Timeout, Stopped, LinkLost };

struct Reply
{
    ReplyEnd end = ReplyEnd::Timeout;
    // With end Reply: the reply, CR dropped. Otherwise what was consumed before the end (it is gone from the buffer).
    QByteArray text;
    bool ok() const { return end == ReplyEnd::Reply; }
};

// The CR-terminated reply to a frame just sent. The limit runs from the call and bounds the whole reply, not the
// gap between characters; bytes received before a lost link are still read.
Reply ReadReply(SerialPort &port, int limitMs, const StopFlag *stop = nullptr);
