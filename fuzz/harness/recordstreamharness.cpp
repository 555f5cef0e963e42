// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordstreamharness.h"

#include "downloadconfig.h"
#include "fuzzinput.h"
#include "invariants.h"
#include "recordformatter.h"
#include "recordstream.h"

#include <QList>

#include <algorithm>

namespace {

// Silence ends with finish(true), NotReadToEnd with finish(false), and Stopped never calls finish.
enum class End { Silence, NotReadToEnd, Stopped };

struct Event
{
    enum Kind { Record, Line, Quantity };

    Kind kind = Record;
    qsizetype at = 0; // the byte whose arrival causes it; the input's size for the end of the download
    QByteArray line;
    int records = 0;
    // In plain mode this is the record itself; in quantity mode it is the formatted line, as
    // pendingLine sets it.
    QByteArray shown;

    // The defaulted comparison covers every field, so a different records count or shown text
    // counts as out of step, just as a wrong kind or byte does.
    friend bool operator==(const Event &, const Event &) = default;
};

QByteArray describe(const Event &event)
{
    // Indexed by the Kind value, so this order must match the enum.
    static const char *const kinds[] = {"record", "line", "quantity"};
    QByteArray text = QByteArray(kinds[event.kind]) + " at " + QByteArray::number(event.at);
    if (event.kind == Event::Line)
        text += " \"" + printable(event.line) + "\" of " + QByteArray::number(event.records) + " shown \"" +
                printable(event.shown) + '"';
    return text;
}

// What the stream must give, worked out with none of its machinery: the bytes split at every CR, NUL bytes taken
// out, a record longer than the bound dropped, and quantity records joined to the code before them.
struct StreamModel
{
    QList<Event> events;
    QList<qsizetype> overlongAt; // the CRs that ended records cut off at the bound
    RecordStream::Counts counts;

    StreamModel(QByteArrayView bytes, bool quantityMode, qsizetype bound, End end, const RecordFormatter &formatter)
    {
        // Each CR gives at most two events (a Record plus a Line or a Quantity), and the end can
        // add one more line.
        events.reserve(2 * bytes.count('\r') + 1);
        // The quantity mode's last code record, whose line waits for the quantity records after
        // it; there is none before the first code.
        std::optional<QByteArray> pendingCode;
        QByteArray quantity;
        int pendingRecords = 0;
        // Joins the code and the collected quantity digits with ';', or uses "1" when no quantity
        // record followed. Code "ABC" followed by "~3|" and "~0|" gives lineFor("ABC;30") with 3
        // records.
        const auto pendingLine = [&](qsizetype at) {
            const QByteArray line = formatter.lineFor(*pendingCode + ';' + (quantity.isEmpty() ? "1" : quantity));
            events << Event{Event::Line, at, line, pendingRecords, line};
        };

        qsizetype from = 0;
        for (;;) {
            const qsizetype cr = bytes.indexOf('\r', from);
            QByteArray record = bytes.sliced(from, (cr < 0 ? bytes.size() : cr) - from).toByteArray();
            // NUL bytes go before the length test, so they never count towards the bound.
            record.replace(QByteArrayView("\0", 1), QByteArrayView());
            // The tail after the last CR, which has no CR of its own.
            if (cr < 0) {
                // After Esc the tail and any pending code give nothing, and the counts stay as
                // they were.
                if (end == End::Stopped)
                    return;
                if (record.size() > bound) {
                    ++counts.overlongRecords;
                    overlongAt << bytes.size();
                } else if (end == End::Silence) {
                    // Only a tail holding something other than LF counts as cut off: "\n\n" does
                    // not, "ab" does, and an empty tail does not.
                    counts.cutOffRecord = record.count('\n') != record.size();
                }
                if (pendingCode)
                    pendingLine(bytes.size());
                return;
            }
            from = cr + 1;
            // An overlong record gives no event and leaves a pending code waiting.
            if (record.size() > bound) {
                ++counts.overlongRecords;
                overlongAt << cr;
                continue;
            }
            ++counts.recordsReceived;
            events << Event{Event::Record, cr, {}, 0, {}};
            if (!quantityMode) {
                events << Event{Event::Line, cr, formatter.lineFor(record), 1, record};
            } else if (pendingCode && record.size() == 3 && record[0] == '~' && record[2] == '|') {
                quantity += record[1];
                ++pendingRecords;
                events << Event{Event::Quantity, cr, {}, 0, {}};
            } else {
                // Any other record closes the pending line at this CR and becomes the new code.
                if (pendingCode)
                    pendingLine(cr);
                pendingCode = record;
                quantity.clear();
                pendingRecords = 1;
            }
        }
    }
};

// Holds every event to the model the moment it arrives.
class CheckingSink : public RecordStream::Sink
{
public:
    CheckingSink(const StreamModel &model, Invariants &invariants, bool quantityMode, qsizetype bound)
        : m_model(model), m_invariants(invariants), m_quantityMode(quantityMode), m_bound(bound)
    {}

    void recordReceived() override { arrived({Event::Record, at, {}, 0, {}}); }
    void lineReady(const QByteArray &line, int records, QByteArrayView shown) override
    {
        arrived({Event::Line, at, line, records, shown.toByteArray()});
        // Summed over all lines and compared at the end with the complete records.
        m_lineRecords += records;
    }
    void quantityRecord() override { arrived({Event::Quantity, at, {}, 0, {}}); }

    qsizetype eventCount() const { return m_count; }
    int lineRecords() const { return m_lineRecords; }

    // The index of the byte being added, set by feed; it is the input's size during finish.
    qsizetype at = 0;

private:
    void arrived(const Event &event)
    {
        // Reported but not counted, so the event count never passes the model's size.
        if (m_count == m_model.events.size()) {
            m_invariants.check(false, "an event the bytes do not call for", describe(event));
            return;
        }
        // The count moves on even on a mismatch, so the events after it are still compared
        // position by position.
        const Event &want = m_model.events.at(m_count++);
        if (event != want)
            m_invariants.check(false, "events out of step with the bytes",
                               "got " + describe(event) + ", want " + describe(want));
        if (event.kind != Event::Line)
            return;
        m_invariants.check(event.records >= 1, "a line holds no record", event.line);
        // The plain download shows the record itself.
        if (!m_quantityMode) {
            m_invariants.check(!event.shown.contains('\r') && !event.shown.contains('\0'), "a record holds CR or NUL",
                               event.shown);
            m_invariants.check(event.shown.size() <= m_bound, "a record longer than the bound", event.shown);
        }
    }

    const StreamModel &m_model;
    Invariants &m_invariants;
    const bool m_quantityMode;
    const qsizetype m_bound;
    qsizetype m_count = 0;
    int m_lineRecords = 0;
};

// One pass over the bytes in pieces of the given sizes (cycled), with the counts checked after every piece.
void feed(QByteArrayView bytes, const QList<qsizetype> &pieces, bool quantityMode, qsizetype bound, End end,
          const RecordFormatter &formatter, const StreamModel &model, Invariants &invariants)
{
    // A fresh sink and stream for each pass keep the two passes independent, while the shared
    // invariants keep the first failure of either.
    CheckingSink sink(model, invariants, quantityMode, bound);
    RecordStream stream(formatter, quantityMode, bound, sink);
    qsizetype crs = 0;
    qsizetype eventsDue = 0;
    qsizetype overlong = 0;
    for (qsizetype from = 0, piece = 0; from < bytes.size() && invariants.held(); ++piece) {
        // Piece sizes are cycled. With sizes {3, 5}, the pieces cover bytes 0–2, 3–7, 8–10, and so
        // on.
        const qsizetype to = std::min(bytes.size(), from + pieces.at(piece % pieces.size()));
        for (; from < to; ++from) {
            sink.at = from;
            // CRs added so far, whether they ended complete or overlong records.
            crs += bytes[from] == '\r';
            stream.add(bytes[from]);
        }
        // Esc, the silence or the bound may end the download after any piece: what was counted must be right then.
        while (eventsDue < model.events.size() && model.events.at(eventsDue).at < to)
            ++eventsDue;
        // Overlong records whose CR (or, for the tail, the input's end) lies within the bytes
        // added so far.
        while (overlong < model.overlongAt.size() && model.overlongAt.at(overlong) < to)
            ++overlong;
        invariants.checkEqual(sink.eventCount(), eventsDue, "events missing after a piece");
        invariants.checkEqual(stream.counts().overlongRecords, overlong, "records cut off at the bound");
        invariants.checkEqual(stream.counts().recordsReceived + overlong, crs,
                              "complete records and records cut off do not add up to the CRs");
    }
    // Skips finish and the end checks once a piece has failed, so the stream is not driven
    // further.
    if (!invariants.held())
        return;
    // Events caused by the end carry the input's size, as the model records them.
    sink.at = bytes.size();
    if (end != End::Stopped)
        stream.finish(end == End::Silence);
    const RecordStream::Counts &counts = stream.counts();
    invariants.checkEqual(sink.eventCount(), model.events.size(), "events missing at the end");
    invariants.checkEqual(counts.recordsReceived, model.counts.recordsReceived, "complete records");
    invariants.checkEqual(counts.overlongRecords, model.counts.overlongRecords, "records cut off at the bound");
    invariants.check(counts.cutOffRecord == model.counts.cutOffRecord,
                     model.counts.cutOffRecord ? "a record without its CR passed unnoticed"
                                               : "a record without its CR reported that was none");
    // Esc loses the pending code of the quantity download; otherwise every record is in a line.
    if (end != End::Stopped || !quantityMode)
        invariants.checkEqual(sink.lineRecords(), counts.recordsReceived, "records not in any line");
}

} // namespace

// With mode byte 11 (binary 1011), bit 0 picks quantity mode, bits 1–2 give 1 (Silence), and bits
// 3–7 give 1, a bound of 0, under which every non-empty record is overlong.
QByteArray checkRecordStream(QByteArrayView data)
{
    FuzzInput in(data);
    const unsigned char mode = in.byte();
    const bool quantityMode = mode & 1;
    // Two bits pick one of four entries; Silence fills two of them.
    static const End ends[] = {End::Silence, End::Silence, End::NotReadToEnd, End::Stopped};
    const End end = ends[(mode >> 1) & 3];
    // Small bounds reach the record bound with short inputs; 0 keeps the download's own.
    const qsizetype bound = (mode >> 3) == 0 ? RecordStream::MaxRecordBytes : (mode >> 3) - 1;
    const unsigned char split = in.byte();
    const QByteArrayView bytes = in.rest();

    // The fallback settings with only the quantity setting changed; if these fail
    // prepareSeparators, nothing further can run.
    DownloadConfig config = DownloadConfig::downloadFallback();
    config.UseQuantity = quantityMode ? "1" : "0";
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(config);
    Invariants invariants;
    if (!invariants.check(formatter.has_value(), "the fallback settings do not format"))
        return invariants.failure();

    // The model is built once and serves both passes.
    const StreamModel model(bytes, quantityMode, bound, end, *formatter);
    QList<qsizetype> pieces;
    // Split byte 10 gives piece sizes 11, 21, 8 and 18, each from 1 to 23.
    for (unsigned step = 1; step <= 4; ++step)
        pieces << 1 + (split * step) % 23;
    feed(bytes, pieces, quantityMode, bound, end, *formatter, model, invariants);
    // The second pass adds all bytes as one piece; an empty input makes no piece in either pass.
    feed(bytes, {bytes.size()}, quantityMode, bound, end, *formatter, model, invariants);
    return invariants.failure();
}
