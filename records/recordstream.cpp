// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordstream.h"

#include "recordformatter.h"

RecordStream::RecordStream(const RecordFormatter &formatter, bool quantityMode, qsizetype maxRecordBytes, Sink &sink)
    : m_formatter(formatter), m_quantityMode(quantityMode), m_maxRecordBytes(maxRecordBytes), m_sink(sink)
{
    m_current.reserve(256);
}

void RecordStream::finish(bool silence)
{
    if (m_overlong) {
        ++m_counts.overlongRecords;
    } else if (silence) {
        // A record still waiting for its CR when the silence came never ended: it is dropped. A lone LF is only the
        // tail of a scanner that ends its records with CR LF.
        m_counts.cutOffRecord = m_current.count('\n') != m_current.size();
    }
    if (m_quantityMode) {
        if (const auto text = m_grouper.finish())
            groupedLine(*text);
    }
}

void RecordStream::completeRecord()
{
    if (m_overlong) {
        ++m_counts.overlongRecords;
        m_overlong = false;
        m_current.resize(0);
        return;
    }
    ++m_counts.recordsReceived;
    m_sink.recordReceived();
    if (!m_quantityMode) {
        m_sink.lineReady(m_formatter.lineFor(m_current), 1, m_current);
    } else {
        const bool quantity = m_grouper.hasPendingCode() && QuantityGrouper::isQuantityRecord(m_current);
        const auto text = m_grouper.addRecord(m_current);
        if (quantity) {
            ++m_groupRecords;
            m_sink.quantityRecord();
        }
        if (text)
            groupedLine(*text);
        if (!quantity)
            m_groupRecords = 1;
    }
    // Keeps the buffer's capacity: the next record needs no allocation.
    m_current.resize(0);
}

void RecordStream::groupedLine(const QByteArray &text)
{
    const QByteArray line = m_formatter.lineFor(text);
    m_sink.lineReady(line, m_groupRecords, line);
}
