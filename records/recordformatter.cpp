// SPDX-License-Identifier: GPL-3.0-or-later

#include "recordformatter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A fixed length beyond this comes only from a damaged file; refusing it keeps one record from asking for gigabytes.
constexpr int MaxFixedLength = 1 << 20;

// The pieces scanLeadingNumber reports, in the order they occur; a plus sign is never reported, it
// only ends the part before the number.
enum class NumberPart { Minus, IntegerDigit, Point, FractionDigit };

// Blanks are skipped wherever they stand, even between digits, so "1 2" reads as 12 and " - 5" as
// -5.
bool isIgnoredBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The one reading of "the number at the start of a text", shared by the numeric and the textual form so the two can
// never disagree about where a number ends.
template <typename Visit> void scanLeadingNumber(QByteArrayView text, Visit &&visit)
{
    // A sign is taken only before any digit or point, and a second point ends the number: "1.2.3"
    // reads as 1.2 and "5-3" as 5.
    enum { BeforeNumber, Integer, Fraction } phase = BeforeNumber;
    for (const char c : text) {
        if (isIgnoredBlank(c))
            continue;
        if (c >= '0' && c <= '9') {
            visit(phase == Fraction ? NumberPart::FractionDigit : NumberPart::IntegerDigit, c);
            if (phase == BeforeNumber)
                phase = Integer;
        } else if (c == '.' && phase != Fraction) {
            visit(NumberPart::Point, c);
            phase = Fraction;
        } else if ((c == '-' || c == '+') && phase == BeforeNumber) {
            if (c == '-')
                visit(NumberPart::Minus, c);
            phase = Integer;
        } else {
            // Any other byte, a letter included, ends the number and nothing after it is looked
            // at, so "12abc7" reads as 12.
            break;
        }
    }
}

// Writes the normalised quantity to out, which has room for source.size() + 2 bytes; returns its length.
// Quantities that are not whole keep the digits as read, without leading integer zeros and trailing fraction zeros
// ("003.50" -> "3.5", ".5" -> "0.5", "2." -> "2"); nothing goes through floating point, so numbers of any length
// come out digit for digit.
qsizetype writeNormalisedQuantity(QByteArrayView source, char *out)
{
    // p is the write position, digits marks where the digits begin (just after a written minus),
    // and point marks the written point, if any.
    char *p = out;
    char *digits = out;
    char *point = nullptr;
    scanLeadingNumber(source, [&](NumberPart part, char c) {
        switch (part) {
        case NumberPart::Minus:
            *p++ = '-';
            digits = p;
            break;
        case NumberPart::IntegerDigit:
            // Integer zeros are dropped while no digit has been written yet: "003" writes only
            // "3", and "-007" writes "-7".
            if (p != digits || c != '0')
                *p++ = c;
            break;
        case NumberPart::Point:
            // A number that starts with its point gets a zero in front of it: ".5" becomes "0.5".
            if (p == digits)
                *p++ = '0';
            point = p;
            *p++ = '.';
            break;
        case NumberPart::FractionDigit:
            *p++ = c;
            break;
        }
    });
    // Trailing fraction zeros go, then the point itself if no fraction digit is left: "2.500"
    // gives "2.5", and "2.0" gives "2".
    if (point) {
        while (p > point + 1 && p[-1] == '0')
            --p;
        if (p == point + 1)
            p = point;
    }
    // No digit after the sign, or a lone "0", is zero and is written without a sign: "-0.0" first
    // trims to "-0" and then becomes "0", and "" and "abc" also give "0".
    const bool zero = p == digits || (p == digits + 1 && *digits == '0');
    if (zero) {
        out[0] = '0';
        return 1;
    }
    return p - out;
}

// Fits the value in [start, start + size) in place; the buffer has room for max(size, length) bytes.
bool fitInPlace(char *start, qsizetype &size, int length, int fillCode, char align)
{
    // A negative length, which prepareSeparators sets for lengths past the bound, or a fill code
    // that is not a byte, refuses every value.
    if (length < 0 || length > MaxFixedLength || fillCode < 0 || fillCode > 255)
        return false;
    // A value that is too long keeps its first length bytes with 'L' and its last with 'R':
    // "12345" cut to 3 gives "123" or "345". Any other alignment refuses it.
    if (size > length) {
        if (align == 'L') {
            size = length;
        } else if (align == 'R') {
            std::memmove(start, start + size - length, static_cast<size_t>(length));
            size = length;
        } else {
            return false;
        }
    }
    // A value that is too short is shifted right and filled in front with 'L', and filled behind
    // otherwise: "7" brought to 3 with fill code 48 gives "007" or "700".
    const qsizetype count = length - size;
    const char fill = static_cast<char>(fillCode);
    if (align == 'L') {
        std::memmove(start + count, start, static_cast<size_t>(size));
        std::memset(start, fill, static_cast<size_t>(count));
    } else {
        std::memset(start + size, fill, static_cast<size_t>(count));
    }
    size = length;
    return true;
}

// Returns the write position after the copy. An empty view copies nothing, so memcpy never sees
// its possibly null data pointer.
char *appendBytes(char *p, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(p, bytes.data(), static_cast<size_t>(bytes.size()));
    return p + bytes.size();
}

} // namespace

// Example: "12.5" gathers the mantissa 125 with one fraction digit, and 125 / 10 gives 12.5. A
// minus with no digits gives -0.
double readLeadingNumber(QByteArrayView text)
{
    // Digits are gathered as one whole mantissa and scaled once, which keeps whole numbers exact up to 2^53.
    double mantissa = 0;
    int fractionDigits = 0;
    bool negative = false;
    scanLeadingNumber(text, [&](NumberPart part, char c) {
        switch (part) {
        case NumberPart::Minus:
            negative = true;
            break;
        case NumberPart::IntegerDigit:
            mantissa = mantissa * 10 + (c - '0');
            break;
        case NumberPart::Point:
            break;
        case NumberPart::FractionDigit:
            // Fraction digits past the 300th are dropped, so that 10^fractionDigits stays a finite
            // double.
            if (fractionDigits < 300) {
                mantissa = mantissa * 10 + (c - '0');
                ++fractionDigits;
            }
            break;
        }
    });
    const double value = fractionDigits ? mantissa / std::pow(10.0, fractionDigits) : mantissa;
    return negative ? -value : value;
}

// Only a digit counts: "-", "." and "+." report number parts but hold no number.
bool holdsLeadingNumber(QByteArrayView text)
{
    bool digit = false;
    scanLeadingNumber(text, [&](NumberPart part, char) {
        digit = digit || part == NumberPart::IntegerDigit || part == NumberPart::FractionDigit;
    });
    return digit;
}

int readLeadingWholeNumber(QByteArrayView text)
{
    // Codes and lengths with a fraction drop it ("65.9" is code 65); the wizard writes whole numbers only.
    const double value = std::trunc(readLeadingNumber(text));
    // An integer part too long for a double becomes infinite; these two tests clamp it, so
    // "99999999999" gives INT_MAX and "-99999999999" gives INT_MIN.
    if (value >= INT_MAX)
        return INT_MAX;
    if (value <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

QByteArray normaliseQuantity(QByteArrayView source)
{
    // The source size plus two covers every output. Each written byte matches a source byte,
    // except the single zero put before a leading point.
    QByteArray result(source.size() + 2, Qt::Uninitialized);
    result.truncate(writeNormalisedQuantity(source, result.data()));
    return result;
}

std::optional<QByteArray> fitToLength(QByteArrayView value, int length, int fillCode, char align)
{
    // Checked before allocating, so a huge length is refused without allocating for it.
    if (length < 0 || length > MaxFixedLength)
        return std::nullopt;
    // The buffer is sized to the larger of the value and the length, so fitInPlace can pad without
    // growing it. The value is copied in first and then fitted where it stands.
    QByteArray result(std::max<qsizetype>(value.size(), length), Qt::Uninitialized);
    qsizetype size = appendBytes(result.data(), value) - result.data();
    if (!fitInPlace(result.data(), size, length, fillCode, align))
        return std::nullopt;
    result.truncate(size);
    return result;
}

std::optional<RecordFormatter> RecordFormatter::prepareSeparators(const DownloadConfig &config)
{
    RecordFormatter formatter;
    // The order of this array is the Slot enum's order, so slot indexes m_slots directly.
    const QByteArray *const separators[SlotCount] = {&config.RecordHeaderChar, &config.FieldSeparatorChar,
                                                     &config.RecordTerminatorChar, &config.DateSeparatorChar,
                                                     &config.RecordTerminator2Char};
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QByteArray &text = *separators[slot];
        // ConfigToken::None marks a separator that is left out: its slot holds NoCharacter, and
        // putSlot writes no byte for it.
        if (text == ConfigToken::None) {
            formatter.m_slots[static_cast<size_t>(slot)] = NoCharacter;
            continue;
        }
        // The code is the byte itself: "13" gives byte 13 and "65.9" gives byte 65. Code 0 is kept
        // and written as a NUL byte.
        const int code = readLeadingWholeNumber(text);
        if (code < 0 || code > 255)
            return std::nullopt;
        formatter.m_slots[static_cast<size_t>(slot)] = code;
    }

    // A length past MaxFixedLength becomes -1 here. A damaged length therefore does not fail
    // preparation; it makes every record with that field fixed fall back to its raw text through
    // lineFor.
    const auto fixedLength = [](const QByteArray &flag, const QByteArray &length, const QByteArray &filler,
                                const QByteArray &align) {
        FixedLength fixed;
        fixed.enabled = flag == FlagCode::On;
        fixed.length = readLeadingWholeNumber(length);
        if (fixed.length > MaxFixedLength)
            fixed.length = -1;
        fixed.fillCode = readLeadingWholeNumber(filler);
        // Any align text other than exactly "L" or "R" becomes 'N', which pads behind and refuses
        // values that are too long.
        fixed.align = align == "L" ? 'L' : align == "R" ? 'R' : 'N';
        return fixed;
    };
    formatter.m_barcode =
        fixedLength(config.BarcodeFixedLength, config.BarcodeLength, config.BarcodeFiller, config.BarcodeAlign);
    formatter.m_quantity =
        fixedLength(config.QuantityFixedLength, config.QuantityLength, config.QuantityFiller, config.QuantityAlign);
    formatter.m_quantityMode = config.UseQuantity == FlagCode::On;
    return formatter;
}

std::optional<QByteArray> RecordFormatter::formatRecord(QByteArrayView record) const
{
    // Only the first four semicolons split; a fourth one means the record is not ours to reshape.
    qsizetype cuts[4];
    int n = 0;
    // Each search starts just after the previous semicolon. cuts[n] holds the semicolon's offset,
    // and n ends as the number of semicolons found, at most four.
    for (qsizetype from = 0; n < 4 && from < record.size(); ++n) {
        const void *hit = std::memchr(record.data() + from, ';', static_cast<size_t>(record.size() - from));
        if (!hit)
            break;
        cuts[n] = static_cast<const char *>(hit) - record.data();
        from = cuts[n] + 1;
    }
    if (n == 4)
        return record.toByteArray();

    // Example with n == 3: "ABC;003;240101;1230" gives barcode "ABC", quantity source "003", third
    // "240101" and fourth "1230".
    const QByteArrayView barcode = n == 0 ? record : record.first(cuts[0]);
    QByteArrayView quantitySource;
    QByteArrayView third;
    QByteArrayView fourth;
    if (n == 1) {
        quantitySource = record.sliced(cuts[0] + 1);
    } else if (n >= 2) {
        quantitySource = record.sliced(cuts[0] + 1, cuts[1] - cuts[0] - 1);
        if (n == 2) {
            // The scanner packs date and time as one block; its first and last six bytes are taken independently.
            const QByteArrayView rest = record.sliced(cuts[1] + 1);
            third = rest.first(std::min<qsizetype>(6, rest.size()));
            fourth = rest.last(std::min<qsizetype>(6, rest.size()));
        } else {
            third = record.sliced(cuts[1] + 1, cuts[2] - cuts[1] - 1);
            fourth = record.sliced(cuts[2] + 1);
        }
        // In quantity mode the text after the quantity is not written; the grouped line carries
        // the code and its quantity only.
        if (m_quantityMode) {
            third = {};
            fourth = {};
        }
    }
    // With n == 0 only the header, barcode and field separator are written. A quantity needs at
    // least one semicolon; date fields need two, or three outside quantity mode.
    const bool withQuantity = n >= 1;
    const bool withDateFields = n == 2 || (n == 3 && !m_quantityMode);

    // Room for the longest case of every part: SlotCount allows one byte for each separator, and
    // the quantity gets two bytes over its source, as normaliseQuantity does.
    const qsizetype barcodeRoom =
        m_barcode.enabled ? std::max<qsizetype>(barcode.size(), m_barcode.length) : barcode.size();
    const qsizetype quantityRoom =
        withQuantity ? std::max<qsizetype>(quantitySource.size() + 2, m_quantity.enabled ? m_quantity.length : 0) : 0;
    QByteArray line(SlotCount + barcodeRoom + quantityRoom + third.size() + fourth.size(), Qt::Uninitialized);

    char *p = line.data();
    // Writes the slot's byte and advances p; a NoCharacter slot writes nothing.
    const auto putSlot = [&](Slot slot) {
        const int code = m_slots[static_cast<size_t>(slot)];
        if (code != NoCharacter)
            *p++ = static_cast<char>(code);
    };

    putSlot(RecordHeader);
    // The barcode is copied into the line and fitted where it stands, so the fixed-length path
    // needs no second buffer.
    qsizetype size = appendBytes(p, barcode) - p;
    if (m_barcode.enabled && !fitInPlace(p, size, m_barcode.length, m_barcode.fillCode, m_barcode.align))
        return std::nullopt;
    p += size;
    putSlot(FieldSeparator);

    if (withQuantity) {
        // The quantity is normalised straight into the line. With every slot set, the example
        // above gives header, "ABC", field separator, "3", terminator, "240101", date separator,
        // "1230" and the second terminator.
        size = writeNormalisedQuantity(quantitySource, p);
        if (m_quantity.enabled && !fitInPlace(p, size, m_quantity.length, m_quantity.fillCode, m_quantity.align))
            return std::nullopt;
        p += size;
        putSlot(RecordTerminator);
    }
    if (withDateFields) {
        p = appendBytes(p, third);
        putSlot(DateSeparator);
        p = appendBytes(p, fourth);
        putSlot(RecordTerminator2);
    }
    // The line was sized for the longest case; truncate drops the room that was not used.
    line.truncate(p - line.constData());
    return line;
}

// A record that fitting refuses still reaches the output, unchanged.
QByteArray RecordFormatter::lineFor(QByteArrayView record) const
{
    if (std::optional<QByteArray> line = formatRecord(record))
        return std::move(*line);
    return record.toByteArray();
}
