// SPDX-License-Identifier: GPL-3.0-or-later

#include "recorddownload.h"

#include "commandframe.h"
#include "cycletiming.h"
#include "downloadcycle.h"
#include "outputfilewriter.h"
#include "recordformatter.h"

#include <algorithm>

using CommandFrame::Op;

RecordDownload::RecordDownload(const RecordFormatter &formatter, OutputFileWriter &writer, DownloadView &view,
                               CycleSteps &steps, CycleResult &result, DownloadLimits limits, CycleTiming timing)
    : m_formatter(formatter), m_writer(writer), m_view(view), m_steps(steps), m_result(result), m_limits(limits),
      m_timing(timing)
{
    m_clock.start();
}

RecordDownload::End RecordDownload::run(bool quantityMode)
{
    m_barMaximum = std::max(m_result.recordTotal, 0);
    m_view.showProgress(m_barValue, m_barMaximum);
    flushInput(m_steps.port());
    if (!m_steps.port().sendBytes(CommandFrame::command(Op::Download)))
        return End::NotSent;
    if (m_steps.mustEnd())
        return End::Ended;
    QCoreApplication::processEvents();
    if (m_steps.stop().isRaised())
        return End::Ended;
    m_counter = 0;
    RecordStream stream(m_formatter, quantityMode, m_limits.maxRecordBytes, *this);
    m_raw.reserve(64 * 1024);
    // Records that arrive meanwhile wait in the buffer; even if the link goes now, they are still written.
    if (!pauseMs(m_timing.DownloadStartMs, &m_steps.stop()))
        return End::Ended;
    m_view.showStep(DownloadView::Step::Downloading);
    if (!pauseMs(m_timing.DownloadStartMs, &m_steps.stop()))
        return End::Ended;

    const ReadEnd end = readRecords(stream);
    if (end != ReadEnd::Ended)
        stream.finish(end == ReadEnd::Silence);
    m_result.recordsReceived = stream.counts().recordsReceived;
    m_result.overlongRecords = stream.counts().overlongRecords;
    m_result.cutOffRecord = stream.counts().cutOffRecord;
    if (end == ReadEnd::Ended)
        return End::Ended;
    return uiTick() ? End::Silence : End::Ended;
}

RecordDownload::ReadEnd RecordDownload::readRecords(RecordStream &stream)
{
    SerialPort &port = m_steps.port();
    qint64 lastByte = m_clock.elapsed();
    m_lastUiTick = lastByte;
    for (;;) {
        bool received = false;
        int sinceClockRead = 0;
        char c = 0;
        // The hot path: no allocation per byte, and window events only every UiTickMs instead of per byte.
        while (port.takeChar(c)) {
            if (!received) {
                received = true;
                if (m_firstByteAt < 0)
                    m_firstByteAt = m_clock.nsecsElapsed();
            }
            if (m_raw.size() == m_limits.maxRawBytes) {
                m_result.rawOverflow = true;
                return ReadEnd::Overflow;
            }
            m_raw.append(c);
            stream.add(c);
            if (++sinceClockRead == 256) {
                sinceClockRead = 0;
                if (m_clock.elapsed() - m_lastUiTick >= UiTickMs && !uiTick())
                    return ReadEnd::Ended;
            }
        }
        const qint64 now = m_clock.elapsed();
        if (received)
            lastByte = now;
        if (m_steps.mustEnd())
            return ReadEnd::Ended;
        const qint64 silent = now - lastByte;
        if (silent >= m_timing.DownloadSilenceMs)
            return ReadEnd::Silence;
        if (now - m_lastUiTick >= UiTickMs) {
            if (!uiTick())
                return ReadEnd::Ended;
        } else {
            // The buffer is drained and the wait may last up to the whole silence: what the window shows now must
            // already be the truth. The wait itself runs the window events that paint it.
            showProgress();
        }
        const WaitResult waited =
            waitForInput(port, static_cast<int>(m_timing.DownloadSilenceMs - silent), &m_steps.stop());
        if (waited == WaitResult::Stopped || (waited == WaitResult::LinkLost && port.waitingCount() == 0))
            return ReadEnd::Ended;
    }
}

void RecordDownload::recordReceived()
{
    m_result.transferSeconds = double(m_clock.nsecsElapsed() - m_firstByteAt) / 1e9;
}

void RecordDownload::lineReady(const QByteArray &line, int records, QByteArrayView shown)
{
    writeLine(line, records);
    // Copied into the kept buffer: the next record needs no allocation while the display is not holding it.
    m_shown.resize(0);
    m_shown.append(shown);
    m_shownChanged = true;
    advanceCounter(true);
}

void RecordDownload::quantityRecord()
{
    advanceCounter(false);
}

void RecordDownload::writeLine(const QByteArray &line, int records)
{
    // A line that did not reach the file is lost for this run; the count keeps the scanner from being erased.
    if (m_writer.appendRecordLine(line)) {
        ++m_result.linesWritten;
        m_result.recordsInFile += records;
    } else {
        ++m_result.linesLost;
        m_result.fileError = m_writer.failure();
    }
}

void RecordDownload::advanceCounter(bool capAtTotal)
{
    ++m_counter;
    if (capAtTotal && m_counter > m_result.recordTotal)
        m_counter = m_result.recordTotal;
}

void RecordDownload::showProgress()
{
    if (m_shownChanged) {
        m_view.setRecord(m_shown);
        m_shownChanged = false;
    }
    if (m_counter != m_shownCounter) {
        // More records than announced leave the bar full.
        m_barValue = std::clamp(m_counter, 0, m_barMaximum);
        m_view.showProgress(m_barValue, m_barMaximum);
        m_shownCounter = m_counter;
    }
}

bool RecordDownload::uiTick()
{
    showProgress();
    m_lastUiTick = m_clock.elapsed();
    return m_steps.events();
}
