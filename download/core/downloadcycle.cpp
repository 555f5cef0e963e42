// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadcycle.h"

#include "commandframe.h"
#include "outputfilewriter.h"
#include "rawbackup.h"
#include "recordformatter.h"

#include <QElapsedTimer>
#include <QFile>

using CommandFrame::Op;

namespace {

// The record-count answer carries the number from its 14th character on.
constexpr qsizetype CountTextOffset = 13;
constexpr int AnswerWaitMs = 1000;

QString withDetail(const QString &reason, const QString &detail)
{
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

} // namespace

DownloadCycle::DownloadCycle(const DownloadConfig &config, const RecordFormatter &formatter, OutputFileWriter &writer,
                             RawBackup &backup, SerialPort &port, DownloadView &view, const StopFlag &stop,
                             DownloadLimits limits)
    : m_config(config), m_formatter(formatter), m_writer(writer), m_backup(backup), m_view(view), m_steps(port, stop),
      m_limits(limits)
{}

CycleResult DownloadCycle::finishEnded()
{
    if (m_steps.stop().isRaised()) {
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
        const Attempt attempt = queryScanner();
        if (attempt == Attempt::Ended)
            return finishEnded();
        if (attempt == Attempt::Answered)
            break;
        if (!afterUnanswered())
            return finishEnded();
    }
    if (!m_steps.pause(500))
        return finishEnded();

    if (m_result.recordTotal == 0) {
        FlushInput(m_steps.port());
        m_view.setFunction(QStringLiteral("No Data present exiting..."));
        if (!m_steps.pause(2000))
            return finishEnded();
        m_result.end = CycleEnd::NoData;
        return m_result;
    }

    if (m_writer.beginNeeded() &&
        endsOnBusyFile(m_writer.beginOutputFile(), QStringLiteral("the output file could not be created")))
        return m_result;

    RecordDownload download(m_formatter, m_writer, m_view, m_steps, m_result, m_limits);
    const QByteArray &mode = m_config.UseQuantity;
    if (mode == "0" || mode == "1") {
        if (download.run(mode == "1") == RecordDownload::End::Ended)
            return finishEnded();
    } else {
        m_result.keptReasons << QStringLiteral("no download mode is set (Use Quantity is neither 0 nor 1)");
    }

    if (m_result.recordTotal > m_view.barValue()) {
        m_view.setBarValue(m_result.recordTotal);
        if (!m_steps.events())
            return finishEnded();
    }

    if (endsOnBusyFile(m_writer.endOutputFile(), QStringLiteral("the end of the output file could not be written")))
        return m_result;

    checkWhatReachedTheFile();
    if (m_config.ClearMemoryOnExit == "1" && m_result.keptReasons.isEmpty() && !clearMemory(download.raw()))
        return finishEnded();
    if (!m_result.keptReasons.isEmpty()) {
        m_result.end = CycleEnd::RecordsKept;
        return m_result;
    }
    m_view.setFunction(QStringLiteral("Done...   Quit..."));
    if (!m_steps.pause(1000))
        return finishEnded();
    m_result.end = CycleEnd::Done;
    return m_result;
}

bool DownloadCycle::clearMemory(const QByteArray &raw)
{
    // The scanner's memory is the only other copy of the scans: erase it only once the file and the raw copy are on
    // disk.
    if (!m_writer.syncToDisk())
        m_result.keptReasons << withDetail(QStringLiteral("the output file could not be saved to disk"),
                                           m_writer.failure());
    else if (!m_backup.save(raw))
        m_result.keptReasons << withDetail(QStringLiteral("the raw backup could not be saved"), m_backup.failure());
    m_result.backupPath = m_backup.savedPath();
    if (!m_result.keptReasons.isEmpty())
        return true;
    m_view.setFunction(QStringLiteral("Clearing memory..."));
    if (!m_steps.pause(1000) || !m_steps.send(CommandFrame::command(Op::ClearMemory)))
        return false;
    m_result.memoryCleared = true;
    return true;
}

bool DownloadCycle::endsOnBusyFile(FileStep step, const QString &failure)
{
    // Another program holds the file: stop here, the records stay on the scanner. Any other failure only keeps
    // the scanner's memory.
    if (step == FileStep::Busy) {
        m_view.reportBusyFile();
        m_steps.port().closePort();
        m_result.end = CycleEnd::FileBusy;
        return true;
    }
    if (step == FileStep::Failed) {
        m_result.fileError = m_writer.failure();
        m_result.keptReasons << withDetail(failure, m_result.fileError);
    }
    return false;
}

void DownloadCycle::checkWhatReachedTheFile()
{
    if (m_result.recordsReceived < m_result.recordTotal)
        m_result.keptReasons
            << QStringLiteral("only %1 of %2 records arrived").arg(m_result.recordsReceived).arg(m_result.recordTotal);
    if (m_result.cutOffRecord)
        m_result.keptReasons << QStringLiteral("the last record was cut off");
    if (m_result.overlongRecords > 0)
        m_result.keptReasons << QStringLiteral("%1 records longer than %2 KiB were cut off")
                                    .arg(m_result.overlongRecords)
                                    .arg(m_limits.maxRecordBytes / 1024);
    if (m_result.rawOverflow)
        m_result.keptReasons << QStringLiteral("the download ran past %1 MiB, more than a scanner holds, and was "
                                               "not read to its end")
                                    .arg(m_limits.maxRawBytes / (1024 * 1024));
    if (m_result.linesLost > 0)
        m_result.keptReasons << withDetail(
            QStringLiteral("%1 lines could not be written to the file").arg(m_result.linesLost), m_result.fileError);
    QString change;
    if (!m_writer.fileHoldsThisRun(&change))
        m_result.keptReasons << withDetail(
            QStringLiteral("another program changed the output file during the download"), change);
}

bool DownloadCycle::waitForFirstByte()
{
    // Deliberately without window events: the answer window is short and nothing else may touch the port.
    SerialPort &port = m_steps.port();
    QElapsedTimer clock;
    clock.start();
    while (port.waitingCount() < 1) {
        if (port.linkLost() || clock.elapsed() > AnswerWaitMs)
            return false;
        port.waitForReadyRead(static_cast<int>(AnswerWaitMs + 1 - clock.elapsed()));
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
    if (!m_steps.send(frame) || !m_steps.pause(100))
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
    FlushInput(m_steps.port());
    if (const auto unanswered = sendQuery(CommandFrame::command(Op::Version)))
        return *unanswered;
    m_view.setFunction(QStringLiteral("Checking Model and Data..."));
    if (!m_steps.events() || !m_steps.pause(1000))
        return Attempt::Ended;
    // The answer is shown as it came, never compared with an expected model.
    m_view.setVersion(QByteArray("ZORVALINEX ") + takeAllWaiting());
    if (!m_steps.events() || !m_steps.pause(800))
        return Attempt::Ended;
    m_view.showLinkState(DownloadView::LinkState::OnLine);
    if (!m_steps.events())
        return Attempt::Ended;

    // No count is no proof of an empty scanner: treat it like a scanner that went away and ask again.
    if (const auto unanswered = sendQuery(CommandFrame::command(Op::TotalRecords)))
        return *unanswered;
    if (!m_steps.pause(800))
        return Attempt::Ended;
    const QByteArray total = takeAllWaiting().mid(CountTextOffset).trimmed();
    m_view.setTotal(total);
    if (!m_steps.events())
        return Attempt::Ended;
    m_result.recordTotal = readLeadingWholeNumber(total);
    if (m_result.recordTotal != 0) {
        m_view.setCaption(QStringLiteral("Downloading on File: ") + QFile::decodeName(m_config.OutputFile));
        if (!m_steps.events())
            return Attempt::Ended;
    }
    return Attempt::Answered;
}

bool DownloadCycle::afterUnanswered()
{
    FlushInput(m_steps.port());
    m_view.setVersion({});
    m_view.setTotal({});
    m_view.setCaption(QStringLiteral("Vantorel Com-Port") + QString::number(m_steps.port().portNumber()));
    FlushInput(m_steps.port());
    if (!m_steps.events() || !m_steps.pause(500))
        return false;
    m_view.showLinkState(DownloadView::LinkState::Unknown);
    return m_steps.events() && m_steps.pause(500);
}
