// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadcycle.h"

#include "commandframe.h"
#include "cycletiming.h"
#include "outputfilewriter.h"
#include "rawbackup.h"
#include "recordformatter.h"
#include "runstop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

using CommandFrame::Op;

namespace {

// The record-count answer carries the number from its 14th character on.
constexpr qsizetype CountTextOffset = 13;

} // namespace

DownloadCycle::DownloadCycle(const DownloadConfig &config, const RecordFormatter &formatter, OutputFileWriter &writer,
                             RawBackup &backup, SerialPort &port, DownloadView &view, const RunStop &stop,
                             DownloadLimits limits, CycleTiming timing)
    : m_config(config), m_formatter(formatter), m_writer(writer), m_backup(backup), m_view(view), m_stop(stop),
      m_steps(port, stop.flag()), m_limits(limits), m_timing(timing)
{}

CycleResult DownloadCycle::finishEnded()
{
    if (m_stop.bySystemRaised()) {
        m_result.end = CycleEnd::SystemStopped;
        m_result.stopSignal = m_stop.signal();
    } else if (m_stop.isRaised()) {
        m_result.end = CycleEnd::Stopped;
    } else {
        m_result.end = CycleEnd::LinkLost;
        m_result.linkError = m_steps.port().errorText();
    }
    return m_result;
}

CycleResult DownloadCycle::run()
{
    for (;;) {
        switch (reachScanner()) {
        case Reach::Counted:
            break;
        case Reach::Ended:
            return finishEnded();
        case Reach::Refused:
            return m_result;
        }

        if (m_result.recordTotal == 0) {
            flushInput(m_steps.port());
            m_view.showStep(DownloadView::Step::NoData);
            if (!lastPause(m_timing.NoDataShownMs))
                return finishEnded();
            m_result.end = CycleEnd::NoData;
            return m_result;
        }

        // Once only: a second start would write the header again, and the file would no longer be what this run
        // wrote.
        if (!m_fileStarted && m_writer.beginNeeded() &&
            endsOnBusyFile(m_writer.beginOutputFile(), KeptReason::Code::FileNotCreated))
            return m_result;
        m_fileStarted = true;

        RecordDownload download(m_formatter, m_writer, m_view, m_steps, m_result, m_limits, m_timing);
        const QByteArray &mode = m_config.UseQuantity;
        if (mode == FlagCode::Off || mode == FlagCode::On) {
            switch (download.run(mode == FlagCode::On)) {
            case RecordDownload::End::Silence:
                break;
            case RecordDownload::End::NotSent:
                if (mayWaitAgain() && backToWaiting())
                    continue;
                return finishEnded();
            case RecordDownload::End::Ended:
                return finishEnded();
            }
        } else {
            m_result.keptReasons << KeptReason{KeptReason::Code::NoDownloadMode};
        }
        return finishDownload(download);
    }
}

CycleResult DownloadCycle::finishDownload(const RecordDownload &download)
{
    if (download.barValue() < download.barMaximum()) {
        m_view.showProgress(download.barMaximum(), download.barMaximum());
        if (!m_steps.events())
            return finishEnded();
    }

    if (endsOnBusyFile(m_writer.endOutputFile(), KeptReason::Code::FileNotFinished))
        return m_result;

    checkWhatReachedTheFile();
    if (m_config.ClearMemoryOnExit == FlagCode::On && m_result.keptReasons.isEmpty() && !clearMemory(download.raw()))
        return finishEnded();
    if (!m_result.keptReasons.isEmpty()) {
        m_result.end = CycleEnd::RecordsKept;
        return m_result;
    }
    m_view.showStep(DownloadView::Step::Done);
    if (!lastPause(m_timing.DoneShownMs))
        return finishEnded();
    m_result.end = CycleEnd::Done;
    return m_result;
}

bool DownloadCycle::lastPause(int ms)
{
    // The job is over: the scanner switched off now (what an operator does next) loses nothing and changes no end.
    // Only a stop still ends the run here.
    return pauseMs(ms, &m_stop.flag());
}

DownloadCycle::Reach DownloadCycle::reachScanner()
{
    SerialPort &port = m_steps.port();
    for (;;) {
        // Only a Bluetooth port starts the cycle without its link, and gets it back after losing it.
        if (port.isBluetooth() && !port.isOpen()) {
            if (const Reach linked = waitForLink(); linked != Reach::Counted)
                return linked;
        }
        const Attempt attempt = queryScanner();
        if (attempt == Attempt::Answered && m_steps.pause(m_timing.BeforeDownloadMs))
            return Reach::Counted;
        if (attempt == Attempt::Unanswered && afterUnanswered())
            continue;
        if (!mayWaitAgain() || !backToWaiting())
            return Reach::Ended;
    }
}

DownloadCycle::Reach DownloadCycle::waitForLink()
{
    SerialPort &port = m_steps.port();
    for (;;) {
        if (m_stop.isRaised())
            return Reach::Ended;
        // Sleeps in the event loop while bluetoothd pages the scanner, which may take seconds; Esc cuts it short.
        if (port.connectLink(&m_stop.flag()))
            return Reach::Counted;
        if (m_stop.isRaised())
            return Reach::Ended;
        // bluetoothd gone (restarted on an upgrade, on resume, for a re-plugged adapter) or stuck is back in a moment.
        const bool bluetoothdAway = port.openError() == SerialPort::OpenError::BluetoothNotRunning ||
                                    port.openError() == SerialPort::OpenError::BluetoothNotAnswering;
        if (!SerialPort::isPassing(port.openError()) && !bluetoothdAway) {
            // Waiting cannot mend this (the adapter was switched off, bluetoothd went, the scanner was unpaired):
            // end as a start that could not open the port, rather than wait for ever without a word.
            m_result.end = CycleEnd::CannotConnect;
            m_result.linkError = port.errorText();
            port.closePort();
            return Reach::Refused;
        }
        if (!showAway())
            return Reach::Ended;
    }
}

bool DownloadCycle::mayWaitAgain()
{
    // Before the download command nothing was read from the scanner, so a Bluetooth link that went meanwhile only
    // means the scanner left again. A tty's lost link ends the run as ever.
    return m_steps.port().isBluetooth() && m_steps.port().linkLost() && !m_stop.isRaised();
}

bool DownloadCycle::backToWaiting()
{
    m_result.recordTotal = 0;
    m_view.showStep(DownloadView::Step::Waiting);
    return showAway();
}

bool DownloadCycle::showAway()
{
    // As for a scanner that does not answer: "Off Line" for a moment, no version, no total, the port in the caption.
    m_view.showLinkState(DownloadView::LinkState::OffLine);
    m_view.clearVersion();
    m_view.setTotal({});
    m_view.showPortCaption(m_steps.port().portNumber());
    if (!pauseMs(m_timing.OffLineBlinkMs, &m_stop.flag()))
        return false;
    m_view.showLinkState(DownloadView::LinkState::Unknown);
    return pauseMs(m_timing.ReconnectDelayMs - m_timing.OffLineBlinkMs, &m_stop.flag());
}

bool DownloadCycle::clearMemory(const QByteArray &raw)
{
    // The scanner's memory is the only other copy of the scans: erase it only once the file and the raw copy are on
    // disk.
    if (!m_writer.syncToDisk())
        m_result.keptReasons << KeptReason{KeptReason::Code::NotSynced, 0, 0, m_writer.failure()};
    else if (!m_backup.save(raw))
        m_result.keptReasons << KeptReason{KeptReason::Code::BackupNotSaved, 0, 0, m_backup.failure()};
    m_result.backupPath = m_backup.savedPath();
    if (!m_result.keptReasons.isEmpty())
        return true;
    m_view.showStep(DownloadView::Step::Clearing);
    if (!m_steps.pause(m_timing.BeforeClearMs) || !m_steps.send(CommandFrame::command(Op::ClearMemory)))
        return false;
    m_result.memoryCleared = true;
    return true;
}

bool DownloadCycle::endsOnBusyFile(FileStep step, KeptReason::Code failure)
{
    // Another program holds the file: stop here, the records stay on the scanner. Any other failure only keeps
    // the scanner's memory.
    if (step == FileStep::Busy) {
        m_view.reportBusyFile(QFileInfo(m_writer.path()).absoluteFilePath(), m_writer.failure());
        m_steps.port().closePort();
        m_result.end = CycleEnd::FileBusy;
        return true;
    }
    if (step == FileStep::Failed) {
        m_result.fileError = m_writer.failure();
        m_result.keptReasons << KeptReason{failure, 0, 0, m_result.fileError};
    }
    return false;
}

void DownloadCycle::checkWhatReachedTheFile()
{
    using Code = KeptReason::Code;
    if (m_result.recordsReceived < m_result.recordTotal)
        m_result.keptReasons << KeptReason{Code::RecordsMissing, m_result.recordsReceived, m_result.recordTotal, {}};
    if (m_result.cutOffRecord)
        m_result.keptReasons << KeptReason{Code::LastRecordCut};
    if (m_result.overlongRecords > 0)
        m_result.keptReasons << KeptReason{
            Code::OverlongRecords, m_result.overlongRecords, m_limits.maxRecordBytes / 1024, {}};
    if (m_result.rawOverflow)
        m_result.keptReasons << KeptReason{Code::RawOverflow, 0, m_limits.maxRawBytes / (1024 * 1024), {}};
    if (m_result.linesLost > 0)
        m_result.keptReasons << KeptReason{Code::LinesLost, m_result.linesLost, 0, m_result.fileError};
    QString change;
    if (!m_writer.fileHoldsThisRun(&change))
        m_result.keptReasons << KeptReason{Code::FileChanged, 0, 0, change};
}

bool DownloadCycle::waitForFirstByte()
{
    // Deliberately without window events: the answer window is short and nothing else may touch the port.
    SerialPort &port = m_steps.port();
    QElapsedTimer clock;
    clock.start();
    while (port.waitingCount() < 1) {
        if (port.linkLost() || clock.elapsed() > m_timing.AnswerWaitMs)
            return false;
        port.waitForReadyRead(static_cast<int>(m_timing.AnswerWaitMs + 1 - clock.elapsed()));
    }
    return true;
}

QByteArray DownloadCycle::takeAllWaiting()
{
    m_steps.port().setReadLength(0);
    return m_steps.port().takeInput();
}

std::optional<DownloadCycle::Attempt> DownloadCycle::sendQuery(const QByteArray &frame)
{
    if (!m_steps.send(frame) || !m_steps.pause(m_timing.AfterQueryMs))
        return Attempt::Ended;
    if (waitForFirstByte())
        return std::nullopt;
    if (m_steps.mustEnd())
        return Attempt::Ended;
    m_view.showLinkState(DownloadView::LinkState::OffLine);
    return m_steps.events() ? Attempt::Unanswered : Attempt::Ended;
}

DownloadCycle::Attempt DownloadCycle::queryScanner()
{
    flushInput(m_steps.port());
    if (const auto unanswered = sendQuery(CommandFrame::command(Op::Version)))
        return *unanswered;
    m_view.showStep(DownloadView::Step::Checking);
    if (!m_steps.events() || !m_steps.pause(m_timing.VersionGatherMs))
        return Attempt::Ended;
    // The answer is shown as it came, never compared with an expected model.
    m_view.showVersion(takeAllWaiting());
    if (!m_steps.events() || !m_steps.pause(m_timing.VersionShownMs))
        return Attempt::Ended;
    m_view.showLinkState(DownloadView::LinkState::OnLine);
    if (!m_steps.events())
        return Attempt::Ended;

    // No count is no proof of an empty scanner: treat it like a scanner that went away and ask again.
    if (const auto unanswered = sendQuery(CommandFrame::command(Op::TotalRecords)))
        return *unanswered;
    if (!m_steps.pause(m_timing.CountGatherMs))
        return Attempt::Ended;
    const QByteArray total = takeAllWaiting().mid(CountTextOffset).trimmed();
    m_view.setTotal(total);
    if (!m_steps.events())
        return Attempt::Ended;
    // Only a number decides. An answer without one, such as a slow scanner's late version answer, says nothing about
    // the memory: read as 0 it would end the run as "no data" with every record still on the scanner.
    if (!holdsLeadingNumber(total)) {
        m_view.showLinkState(DownloadView::LinkState::OffLine);
        return m_steps.events() ? Attempt::Unanswered : Attempt::Ended;
    }
    m_result.recordTotal = readLeadingWholeNumber(total);
    if (m_result.recordTotal != 0) {
        m_view.showOutputFileCaption(QFile::decodeName(m_config.OutputFile));
        if (!m_steps.events())
            return Attempt::Ended;
    }
    return Attempt::Answered;
}

bool DownloadCycle::afterUnanswered()
{
    flushInput(m_steps.port());
    m_view.clearVersion();
    m_view.setTotal({});
    m_view.showPortCaption(m_steps.port().portNumber());
    flushInput(m_steps.port());
    if (!m_steps.events() || !m_steps.pause(m_timing.OffLineBlinkMs))
        return false;
    m_view.showLinkState(DownloadView::LinkState::Unknown);
    return m_steps.events() && m_steps.pause(m_timing.OffLineBlinkMs);
}
