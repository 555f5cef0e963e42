// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "quantitygrouper.h"

#include <QByteArray>
#include <QByteArrayView>

class RecordFormatter;

// The download's bytes turned into output lines: the stream is cut into records at CR (NUL bytes dropped, each record
// bounded in length) and every complete record gives its line; in the quantity download a code record and the
// quantity records after it give one line. It knows no port, file or window, so any bytes at all can be fed to it.
class RecordStream
{
public:
    // Where records and lines go, in the order they arise.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // A complete record within the bound arrived; the line it finishes, if any, follows.
        virtual void recordReceived() = 0;
        // A finished line and how many received records it holds (a code and its quantity records). shown is what the
        // operator sees for it: the record as received in the plain download, the line in the quantity download.
        virtual void lineReady(const QByteArray &line, int records, QByteArrayView shown) = 0;
        // A quantity record joined the pending code's line.
        virtual void quantityRecord() = 0;
    };

    struct Counts
    {
        int recordsReceived = 0;   // complete records, quantity records included
        int overlongRecords = 0;   // records cut off at the length bound
        bool cutOffRecord = false; // the last record never got its CR
    };

    // The download's bound on one record: no barcode comes near it.
    static constexpr qsizetype MaxRecordBytes = 64 * 1024;

    RecordStream(const RecordFormatter &formatter, bool quantityMode, qsizetype maxRecordBytes, Sink &sink);

    // One byte as the scanner sent it.
    void add(char c)
    {
        if (c == '\r') {
            completeRecord();
        } else if (c != '\0') {
            // Past the bound the record is only watched for its CR: its bytes are not kept.
            if (m_current.size() < m_maxRecordBytes)
                m_current.append(c);
            else
                m_overlong = true;
        }
    }

    // The download ended in good order: by silence, or with silence false when it was not read to its end. A record
    // still without its CR is counted, and the quantity download gives its pending line. Esc or a lost link skip
    // this: the pending code is lost.
    void finish(bool silence);

    const Counts &counts() const { return m_counts; }

private:
    void completeRecord();
    void groupedLine(const QByteArray &text);

    const RecordFormatter &m_formatter;
    const bool m_quantityMode;
    const qsizetype m_maxRecordBytes;
    Sink &m_sink;
    Counts m_counts;
    QuantityGrouper m_grouper;
    int m_groupRecords = 0; // records in the grouper's pending line: its code and its quantities
    QByteArray m_current;
    bool m_overlong = false;
};
