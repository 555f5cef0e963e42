// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycleresult.h"
#include "cyclesteps.h"
#include "cycletiming.h"
#include "recordstream.h"
#include "scannertiming.h"

#include <QByteArray>
#include <QElapsedTimer>

class DownloadView;
class OutputFileWriter;
class RecordFormatter;

// Bounds that keep a scanner that never falls silent, or never sends CR, from filling the memory.
struct DownloadLimits
{
    // No barcode comes near this: a longer record is cut off and counted, and the scanner's memory is kept.
    qsizetype maxRecordBytes = RecordStream::MaxRecordBytes;
    // Far above what a scanner holds: past it the download is not read to its end, and the memory is kept.
    qsizetype maxRawBytes = 64 * 1024 * 1024;
};

// The record download: sends the download frame, cuts the stream into records at CR until the scanner has been
// silent for CycleTiming::DownloadSilenceMs, writes each record's line the moment it is complete, and keeps the
// operator's display in step.
class RecordDownload : private RecordStream::Sink
{
public:
    enum class End { Silence, Ended, NotSent };

    RecordDownload(const RecordFormatter &formatter, OutputFileWriter &writer, DownloadView &view, CycleSteps &steps,
                   CycleResult &result, DownloadLimits limits, CycleTiming timing = {});
    // Ended: Esc, or the link went with nothing left to read; the result holds the counts either way. NotSent: the
    // link was gone before the download command went out, so nothing was asked for.
    End run(bool quantityMode);
    // The bytes exactly as the scanner sent them, for the raw backup.
    const QByteArray &raw() const { return m_raw; }
    // The bar as last shown: records of the announced total, never above it.
    int barValue() const { return m_barValue; }
    int barMaximum() const { return m_barMaximum; }

    // How often window events run while records stream in; Esc acts within this time.
    static constexpr int UiTickMs = 25;

private:
    enum class ReadEnd { Silence, Overflow, Ended };

    ReadEnd readRecords(RecordStream &stream);
    void recordReceived() override;
    void lineReady(const QByteArray &line, int records, QByteArrayView shown) override;
    void quantityRecord() override;
    void writeLine(const QByteArray &line, int records);
    void advanceCounter(bool capAtTotal);
    void showProgress();
    bool uiTick();

    const RecordFormatter &m_formatter;
    OutputFileWriter &m_writer;
    DownloadView &m_view;
    CycleSteps &m_steps;
    CycleResult &m_result;
    DownloadLimits m_limits;
    CycleTiming m_timing;

    int m_counter = 0;
    int m_shownCounter = -1;
    int m_barValue = 0;
    int m_barMaximum = 0;
    QByteArray m_shown;
    bool m_shownChanged = false;
    QByteArray m_raw;
    QElapsedTimer m_clock;
    qint64 m_lastUiTick = 0;
    qint64 m_firstByteAt = -1;
};
