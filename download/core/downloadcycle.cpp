#include "downloadcycle.h"

#include "commandframe.h"
#include "outputfilewriter.h"
#include "rawbackup.h"
#include "recordformatter.h"
#include "serialport.h"
#include "waits.h"

#include <QCoreApplication>
#include <QFile>

using CommandFrame::Op;

namespace {

// The record-count answer carries the number from its 14th character on.
constexpr qsizetype CountTextOffset = 13;
constexpr int AnswerWaitMs = 1000;

} // namespace

int exitCodeFor(CycleEnd end)
{
    switch (end) {
    case CycleEnd::Done:
    case CycleEnd::NoData:
        return 0;
    case CycleEnd::FileBusy:
        return 2;
    case CycleEnd::RecordsKept:
        return 3;
    case CycleEnd::LinkLost:
        return 4;
    case CycleEnd::Stopped:
        return 5;
    }
    return 3;
}

QString summaryLine(const CycleResult &result, const QString &outputFile)
{
    // Quantity records join their code's line, so records and lines are counted apart.
    const QString written = QStringLiteral("%1 of %2 records received, %3 lines written to %4")
                                .arg(result.recordsReceived)
                                .arg(result.recordTotal)
                                .arg(result.linesWritten)
                                .arg(outputFile);
    const QString memory =
        result.memoryCleared ? QStringLiteral("scanner memory cleared") : QStringLiteral("scanner memory kept");
    switch (result.end) {
    case CycleEnd::Done:
        return QStringLiteral("Dravon: done: %1 (transfer %2 s); %3")
            .arg(written, QString::number(result.transferSeconds, 'f', 3), memory);
    case CycleEnd::NoData:
        return QStringLiteral("Dravon: no data on the scanner; nothing written");
    case CycleEnd::FileBusy:
        return QStringLiteral("Dravon: output file %1 is busy; %2").arg(outputFile, memory);
    case CycleEnd::RecordsKept:
        return QStringLiteral("Dravon: incomplete: %1; %2 (%3)")
            .arg(written, memory, result.keptReasons.join(QStringLiteral("; ")));
    case CycleEnd::LinkLost:
        return QStringLiteral("Dravon: link to the scanner lost (%1): %2; %3").arg(result.linkError, written, memory);
    case CycleEnd::Stopped:
        return QStringLiteral("Dravon: stopped by the operator: %1; %2").arg(written, memory);
    }
    return {};
}

DownloadCycle::DownloadCycle(const DownloadConfig &config, const RecordFormatter &formatter, OutputFileWriter &writer,
                             RawBackup &backup, SerialPort &port, DownloadView &view, const StopFlag &stop)
    : m_config(config), m_formatter(formatter), m_writer(writer), m_backup(backup), m_port(port), m_view(view),
      m_stop(stop)
{
    m_clock.start();
}

bool DownloadCycle::mustEnd() const
{
    return m_stop.isRaised() || m_port.linkLost();
}

bool DownloadCycle::events()
{
    QCoreApplication::processEvents();
    return !mustEnd();
}

bool DownloadCycle::pause(int ms)
{
    return PauseMs(ms, &m_stop) && !m_port.linkLost();
}

bool DownloadCycle::send(const QByteArray &frame)
{
    return m_port.sendBytes(frame) && !mustEnd();
}

CycleResult DownloadCycle::finishEnded()
{
    if (m_stop.isRaised()) {
        m_result.end = CycleEnd::Stopped;
    } else {
        m_result.end = CycleEnd::LinkLost;
        m_result.linkError = m_port.errorText();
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
    if (!pause(500))
        return finishEnded();

    if (m_result.recordTotal == 0) {
        FlushInput(m_port);
        m_view.setFunction(QStringLiteral("No Data present exiting..."));
        if (!pause(2000))
            return finishEnded();
        m_result.end = CycleEnd::NoData;
        return m_result;
    }

    if (m_writer.beginNeeded() &&
        endsOnBusyFile(m_writer.beginOutputFile(), QStringLiteral("the output file could not be created")))
        return m_result;

    const QByteArray &mode = m_config.UseQuantity;
    if (mode == "0" || mode == "1") {
        if (download(mode == "1") == ReadEnd::Ended)
            return finishEnded();
    } else {
        m_result.keptReasons << QStringLiteral("no download mode is set (Use Quantity is neither 0 nor 1)");
    }

    if (m_result.recordTotal > m_view.barValue()) {
        m_view.setBarValue(m_result.recordTotal);
        if (!events())
            return finishEnded();
    }

    if (endsOnBusyFile(m_writer.endOutputFile(), QStringLiteral("the end of the output file could not be written")))
        return m_result;

    checkWhatReachedTheFile();
    if (m_config.ClearMemoryOnExit == "1" && m_result.keptReasons.isEmpty()) {
        // The scanner's memory is the only other copy of the scans: erase it only once the file and the raw
        // copy are on disk.
        if (!m_writer.syncToDisk())
            m_result.keptReasons << QStringLiteral("the output file could not be saved to disk");
        else if (!m_backup.save(m_raw))
            m_result.keptReasons << QStringLiteral("the raw backup could not be saved");
        m_result.backupPath = m_backup.savedPath();
        if (m_result.keptReasons.isEmpty()) {
            m_view.setFunction(QStringLiteral("Clearing memory..."));
            if (!pause(1000) || !send(CommandFrame::command(Op::ClearMemory)))
                return finishEnded();
            m_result.memoryCleared = true;
        }
    }
    if (!m_result.keptReasons.isEmpty()) {
        m_result.end = CycleEnd::RecordsKept;
        return m_result;
    }
    m_view.setFunction(QStringLiteral("Done...   Quit..."));
    if (!pause(1000))
        return finishEnded();
    m_result.end = CycleEnd::Done;
    return m_result;
}

bool DownloadCycle::endsOnBusyFile(FileStep step, const QString &failure)
{
    // Another program holds the file: stop here, the records stay on the scanner. Any other failure only keeps
    // the scanner's memory.
    if (step == FileStep::Busy) {
        m_view.reportBusyFile();
        m_port.closePort();
        m_result.end = CycleEnd::FileBusy;
        return true;
    }
    if (step == FileStep::Failed)
        m_result.keptReasons << failure;
    return false;
}

void DownloadCycle::checkWhatReachedTheFile()
{
    if (m_result.recordsReceived < m_result.recordTotal)
        m_result.keptReasons
            << QStringLiteral("only %1 of %2 records arrived").arg(m_result.recordsReceived).arg(m_result.recordTotal);
    if (m_result.cutOffRecord)
        m_result.keptReasons << QStringLiteral("the last record was cut off");
    if (m_result.linesLost > 0)
        m_result.keptReasons << QStringLiteral("%1 lines could not be written to the file").arg(m_result.linesLost);
    if (!m_writer.fileHoldsThisRun())
        m_result.keptReasons << QStringLiteral("another program changed the output file during the download");
}

bool DownloadCycle::waitForFirstByte()
{
    // Deliberately without window events: the answer window is short and nothing else may touch the port.
    QElapsedTimer clock;
    clock.start();
    while (m_port.waitingCount() < 1) {
        if (m_port.linkLost() || clock.elapsed() > AnswerWaitMs)
            return false;
        m_port.waitForReadyRead(static_cast<int>(AnswerWaitMs + 1 - clock.elapsed()));
    }
    return true;
}

QByteArray DownloadCycle::takeAllWaiting()
{
    m_port.setReadLength(0);
    return m_port.takeInput();
}

std::optional<DownloadCycle::Attempt> DownloadCycle::sendQuery(const QByteArray &frame)
{
    if (!send(frame) || !pause(100))
        return Attempt::Ended;
    if (waitForFirstByte())
        return std::nullopt;
    if (mustEnd())
        return Attempt::Ended;
    m_view.showLinkState(DownloadView::LinkState::OffLine);
    return events() ? Attempt::Unanswered : Attempt::Ended;
}

DownloadCycle::Attempt DownloadCycle::queryScanner()
{
    FlushInput(m_port);
    if (const auto unanswered = sendQuery(CommandFrame::command(Op::Version)))
        return *unanswered;
    m_view.setFunction(QStringLiteral("Checking Model and Data..."));
    if (!events() || !pause(1000))
        return Attempt::Ended;
    // The answer is shown as it came, never compared with an expected model.
    m_view.setVersion(QByteArray("ZORVALINEX ") + takeAllWaiting());
    if (!events() || !pause(800))
        return Attempt::Ended;
    m_view.showLinkState(DownloadView::LinkState::OnLine);
    if (!events())
        return Attempt::Ended;

    // No count is no proof of an empty scanner: treat it like a scanner that went away and ask again.
    if (const auto unanswered = sendQuery(CommandFrame::command(Op::TotalRecords)))
        return *unanswered;
    if (!pause(800))
        return Attempt::Ended;
    const QByteArray total = takeAllWaiting().mid(CountTextOffset).trimmed();
    m_view.setTotal(total);
    if (!events())
        return Attempt::Ended;
    m_result.recordTotal = readLeadingWholeNumber(total);
    if (m_result.recordTotal != 0) {
        m_view.setCaption(QStringLiteral("Downloading on File: ") + QFile::decodeName(m_config.OutputFile));
        if (!events())
            return Attempt::Ended;
    }
    return Attempt::Answered;
}

bool DownloadCycle::afterUnanswered()
{
    FlushInput(m_port);
    m_view.setVersion({});
    m_view.setTotal({});
    m_view.setCaption(QStringLiteral("Vantorel Com-Port") + QString::number(m_port.portNumber()));
    FlushInput(m_port);
    if (!events() || !pause(500))
        return false;
    m_view.showLinkState(DownloadView::LinkState::Unknown);
    return events() && pause(500);
}

DownloadCycle::ReadEnd DownloadCycle::download(bool quantityMode)
{
    m_quantityMode = quantityMode;
    m_view.setBarMaximum(std::max(m_result.recordTotal, 0));
    FlushInput(m_port);
    if (!send(CommandFrame::command(Op::Download)))
        return ReadEnd::Ended;
    QCoreApplication::processEvents();
    if (m_stop.isRaised())
        return ReadEnd::Ended;
    m_counter = 0;
    m_current.clear();
    m_current.reserve(256);
    m_raw.reserve(64 * 1024);
    // Records that arrive meanwhile wait in the buffer; even if the link goes now, they are still written.
    if (!PauseMs(500, &m_stop))
        return ReadEnd::Ended;
    m_view.setFunction(QStringLiteral("Downloading please wait..."));
    if (!PauseMs(500, &m_stop))
        return ReadEnd::Ended;

    if (readRecords() == ReadEnd::Ended)
        return ReadEnd::Ended;

    // A record still waiting for its CR when the silence came never ended: it is dropped. A lone LF is only the
    // tail of a scanner that ends its records with CR LF.
    m_result.cutOffRecord = m_current.count('\n') != m_current.size();
    if (m_quantityMode) {
        if (const auto text = m_grouper.finish())
            writeGroupedLine(*text);
    }
    return uiTick() ? ReadEnd::Silence : ReadEnd::Ended;
}

DownloadCycle::ReadEnd DownloadCycle::readRecords()
{
    qint64 lastByte = m_clock.elapsed();
    m_lastUiTick = lastByte;
    for (;;) {
        bool received = false;
        int sinceClockRead = 0;
        char c = 0;
        // The hot path: no allocation per byte, and window events only every UiTickMs instead of per byte.
        while (m_port.takeChar(c)) {
            if (!received) {
                received = true;
                if (m_firstByteAt < 0)
                    m_firstByteAt = m_clock.nsecsElapsed();
            }
            m_raw.append(c);
            if (c == '\r')
                recordComplete();
            else if (c != '\0')
                m_current.append(c);
            if (++sinceClockRead == 256) {
                sinceClockRead = 0;
                if (m_clock.elapsed() - m_lastUiTick >= UiTickMs && !uiTick())
                    return ReadEnd::Ended;
            }
        }
        const qint64 now = m_clock.elapsed();
        if (received)
            lastByte = now;
        if (mustEnd())
            return ReadEnd::Ended;
        // The scanner sends no end marker: silence ends the transfer.
        const qint64 silent = now - lastByte;
        if (silent >= SilenceMs)
            return ReadEnd::Silence;
        if (now - m_lastUiTick >= UiTickMs && !uiTick())
            return ReadEnd::Ended;
        const WaitResult waited = waitForInput(m_port, static_cast<int>(SilenceMs - silent), &m_stop);
        if (waited == WaitResult::Stopped || (waited == WaitResult::LinkLost && m_port.waitingCount() == 0))
            return ReadEnd::Ended;
    }
}

void DownloadCycle::recordComplete()
{
    ++m_result.recordsReceived;
    m_result.transferSeconds = double(m_clock.nsecsElapsed() - m_firstByteAt) / 1e9;
    if (!m_quantityMode) {
        writeLine(m_formatter.lineFor(m_current));
        // Swapping keeps both buffers' capacity: the next record needs no allocation.
        std::swap(m_current, m_shown);
        m_shownChanged = true;
        advanceCounter(true);
    } else {
        const bool quantity = m_grouper.hasPendingCode() && QuantityGrouper::isQuantityRecord(m_current);
        const auto text = m_grouper.addRecord(m_current);
        if (quantity)
            advanceCounter(false);
        if (text)
            writeGroupedLine(*text);
    }
    m_current.resize(0);
}

void DownloadCycle::writeGroupedLine(const QByteArray &text)
{
    QByteArray line = m_formatter.lineFor(text);
    writeLine(line);
    m_shown = std::move(line);
    m_shownChanged = true;
    advanceCounter(true);
}

void DownloadCycle::writeLine(const QByteArray &line)
{
    // A line that did not reach the file is lost for this run; the count keeps the scanner from being erased.
    if (m_writer.appendRecordLine(line))
        ++m_result.linesWritten;
    else
        ++m_result.linesLost;
}

void DownloadCycle::advanceCounter(bool capAtTotal)
{
    ++m_counter;
    if (capAtTotal && m_counter > m_result.recordTotal)
        m_counter = m_result.recordTotal;
}

bool DownloadCycle::uiTick()
{
    if (m_shownChanged) {
        m_view.setRecord(m_shown);
        m_shownChanged = false;
    }
    m_view.setBarValue(m_counter);
    m_lastUiTick = m_clock.elapsed();
    return events();
}
