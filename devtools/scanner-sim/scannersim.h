// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "frameparser.h"
#include "simlink.h"
#include "simoptions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <csignal>
#include <deque>
#include <memory>

// The simulated scanner: answers frames on its link from one poll() loop, in one thread.
class ScannerSim
{
public:
    explicit ScannerSim(const SimOptions &options);
    ~ScannerSim();
    ScannerSim(const ScannerSim &) = delete;
    ScannerSim &operator=(const ScannerSim &) = delete;

    bool open(QString &error);
    // What the "ready" line names.
    QString linkName() const { return m_link ? m_link->name() : QString(); }
    // Serves until a stop signal, or until a power-off frame, a cut or a client leaving ends a link that takes
    // no next client; returns the exit status.
    // Stop signals are expected to be blocked except while waiting in ppoll() with waitMask; liveRequested is
    // set by the signal that starts the live lines (with --live-on-signal).
    int run(const sigset_t &waitMask, const volatile std::sig_atomic_t &stopRequested,
            const volatile std::sig_atomic_t &liveRequested);

private:
    // Bytes to send, not before a given time; a closing entry ends the link once everything before it is out.
    struct Outgoing
    {
        QByteArray bytes;
        qint64 notBeforeMs = 0;
        bool closeLinkAfter = false;
    };

    void readFrames(qint64 now);
    // The client closed its end: its half-written frame is logged as such, and the connection ends.
    bool clientLeft(qint64 now);
    // Forgets everything of the current client; false when the link takes no next one.
    bool endConnection();
    void handle(const ReceivedItem &item, qint64 now);
    void handleCommand(unsigned char op, qint64 now);
    void reply(const QByteArray &text, qint64 now);
    void queueDownload(qint64 now);
    void queueLiveLines(qint64 now);
    void writeOutput(qint64 now);
    bool closingDone(qint64 now);
    int pollTimeout(qint64 now) const;
    void log(const QByteArray &line);

    SimOptions m_options;
    QList<QByteArray> m_records;
    std::unique_ptr<SimLink> m_link;
    FrameParser m_parser;
    int m_logFd = -1; // the frame log, when asked for
    QElapsedTimer m_clock;

    std::deque<Outgoing> m_queue;
    qsizetype m_sentOfFront = 0;
    qint64 m_nextPieceMs = 0;
    bool m_waitingForRoom = false;
    bool m_clientGone = false;

    qint64 m_lastByteMs = 0;
    qint64 m_inputPausedUntilMs = 0;

    qsizetype m_nextLive = 0;
    qint64 m_nextLiveMs = -1; // -1: live lines not started
    bool m_liveBytesSent = false;

    qint64 m_closingSinceMs = -1; // -1: not closing
    qint64 m_nextDrainCheckMs = 0;
    bool m_drainedOnce = false;
};
