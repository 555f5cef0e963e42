// SPDX-License-Identifier: GPL-3.0-or-later

#include "formatterharness.h"

#include "fuzzinput.h"
#include "invariants.h"
#include "recordformatter.h"

#include <QList>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace {

// The formatter refuses fixed lengths beyond this as coming from a damaged file.
constexpr int MaxFixedLength = 1 << 20;
// Marks a slot whose separator writes nothing; a code such as -1 from OutOfRange never reaches the
// model, because prepareSeparators must refuse it and the check stops before any record.
constexpr int NoCharacter = -1;

// A setting's text and the number it stands for.
struct Setting
{
    QByteArray text;
    int value = 0;
    bool none = false; // a separator that writes nothing
};

// Any byte picks an entry by its remainder: 13 on ten entries picks the fourth.
template <std::size_t N> Setting pick(const std::array<Setting, N> &settings, unsigned char choice)
{
    return settings[choice % N];
}

// Codes no wizard writes but a damaged or hand-made file may hold; blanks count for nothing wherever they stand.
const std::array<Setting, 10> OddCodes = {{{" 65", 65},
                                           {"65.9", 65},
                                           {"+7", 7},
                                           {"none", 0},
                                           {"", 0},
                                           {"abc", 0},
                                           {"0x41", 0},
                                           {"\t1 2\n", 12},
                                           {"-0", 0},
                                           {"007", 7}}};
// Every number lies outside 0..255: as a separator it must make prepareSeparators refuse, and as
// the filler of a fit turned on it leaves the record without a line.
const std::array<Setting, 5> OutOfRange = {
    {{"256", 256}, {"-1", -1}, {"1000", 1000}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}}};
const std::array<Setting, 11> CommonCodes = {{{"124", 124},
                                              {"59", 59},
                                              {"44", 44},
                                              {"9", 9},
                                              {"32", 32},
                                              {"0", 0},
                                              {"13", 13},
                                              {"10", 10},
                                              {"255", 255},
                                              {"35", 35},
                                              {"126", 126}}};

// Any short text at all; its number is taken as the formatter's reader takes it, which has tests of its own.
Setting rawSetting(FuzzInput &in)
{
    // Zero to seven bytes, as the next byte modulo 8 says; the number is whatever
    // readLeadingWholeNumber makes of them.
    const QByteArray text = in.take(in.byte() % 8).toByteArray();
    return {text, readLeadingWholeNumber(text)};
}

Setting separator(FuzzInput &in)
{
    switch (in.byte() % 8) {
    case 0:
        return {"NONE", 0, true};
    case 1:
    case 2:
    case 3: {
        const int code = in.byte();
        return {QByteArray::number(code), code};
    }
    case 4:
        return pick(OutOfRange, in.byte());
    case 5:
        return pick(OddCodes, in.byte());
    case 6: {
        const Setting raw = rawSetting(in);
        // Raw text that happens to read NONE writes nothing, the same as case 0.
        return {raw.text, raw.value, raw.text == "NONE"};
    }
    default:
        return pick(CommonCodes, in.byte());
    }
}

Setting length(FuzzInput &in)
{
    switch (in.byte() % 6) {
    case 0:
        return {"VARIABLE", 0};
    case 1:
    case 2: {
        const int value = in.byte() % 40;
        return {QByteArray::number(value), value};
    }
    case 3:
        // This and -3 fall outside 0..MaxFixedLength, so a fit turned on with either gives the
        // record no line.
        return {"2000000", 2000000};
    case 4:
        return {"-3", -3};
    default:
        return rawSetting(in);
    }
}

Setting filler(FuzzInput &in)
{
    switch (in.byte() % 5) {
    case 0:
        // The model takes NONE here as code 0, with none left false, so a fit turned on pads with
        // zero bytes.
        return {"NONE", 0};
    case 1:
    case 2: {
        const int code = in.byte();
        return {QByteArray::number(code), code};
    }
    case 3:
        return pick(OutOfRange, in.byte());
    default:
        return rawSetting(in);
    }
}

QByteArray text(FuzzInput &in, const std::array<QByteArray, 6> &choices)
{
    const unsigned char choice = in.byte();
    // Six of every seven byte values pick a listed text; the seventh, such as 13, takes zero to
    // three raw bytes instead.
    return choice % 7 == 6 ? in.take(in.byte() % 4).toByteArray() : choices[choice % 7];
}

QByteArray flag(FuzzInput &in)
{
    return text(in, {"1", "0", "", "11", " 1", "1\n"});
}

QByteArray alignment(FuzzInput &in)
{
    return text(in, {"L", "R", "N", "l", "", "LR"});
}

// One fixed-length setting as the line layout describes it.
struct Fit
{
    bool enabled = false;
    int length = 0;
    int fill = 0;
    char align = 'N';
};

Fit fixedLength(FuzzInput &in, QByteArray &flagText, QByteArray &lengthText, QByteArray &fillerText,
                QByteArray &alignText)
{
    Fit fit;
    flagText = flag(in);
    // Only the exact text 1 turns the fit on: " 1", "11" and "1\n" from flag() leave it off.
    fit.enabled = flagText == "1";
    const Setting l = length(in);
    lengthText = l.text;
    fit.length = l.value;
    const Setting f = filler(in);
    fillerText = f.text;
    fit.fill = f.value;
    alignText = alignment(in);
    // Anything but exactly L or R, such as l, LR or an empty text, counts as N.
    fit.align = alignText == "L" ? 'L' : alignText == "R" ? 'R' : 'N';
    return fit;
}

// The line layout written out plainly, to hold the formatter's in-place version to.
struct LineModel
{
    std::array<int, 5> slots{};
    Fit barcodeFit;
    Fit quantityFit;
    bool quantityMode = false;

    static std::optional<QByteArray> fitted(QByteArrayView value, const Fit &fit)
    {
        if (!fit.enabled)
            return value.toByteArray();
        // A length outside 0..MaxFixedLength, or a fill that is no byte code, leaves the record
        // without a line.
        if (fit.length < 0 || fit.length > MaxFixedLength || fit.fill < 0 || fit.fill > 255)
            return std::nullopt;
        QByteArray kept = value.toByteArray();
        // Too long: L keeps the first bytes and R the last, so 12345 at length 3 gives 123 and
        // 345; N gives no line at all.
        if (kept.size() > fit.length) {
            if (fit.align == 'L')
                kept = kept.first(fit.length);
            else if (fit.align == 'R')
                kept = kept.last(fit.length);
            else
                return std::nullopt;
        }
        // L pads on the left and the others on the right: 7 at length 3 with fill 48 gives 007
        // with L, and 700 with R or N.
        const QByteArray fill(fit.length - kept.size(), static_cast<char>(fit.fill));
        return fit.align == 'L' ? fill + kept : kept + fill;
    }

    void putSlot(QByteArray &line, int slot) const
    {
        // Codes reaching here always lie in 0..255, since a refused separator set ends the check
        // first.
        if (slots[static_cast<std::size_t>(slot)] != NoCharacter)
            line += static_cast<char>(slots[static_cast<std::size_t>(slot)]);
    }

    std::optional<QByteArray> line(QByteArrayView record) const
    {
        // Only the first four semicolons count; a record with four or more comes back exactly as
        // it was.
        QList<qsizetype> cuts;
        for (qsizetype i = 0; i < record.size() && cuts.size() < 4; ++i) {
            if (record[i] == ';')
                cuts << i;
        }
        const qsizetype n = cuts.size();
        if (n == 4)
            return record.toByteArray();
        const auto between = [&](qsizetype from, qsizetype to) { return record.sliced(from + 1, to - from - 1); };
        QByteArrayView barcode = n == 0 ? record : record.first(cuts[0]);
        QByteArrayView source;
        QByteArrayView third;
        QByteArrayView fourth;
        if (n == 1) {
            source = record.sliced(cuts[0] + 1);
        } else if (n == 2) {
            source = between(cuts[0], cuts[1]);
            const QByteArrayView rest = record.sliced(cuts[1] + 1);
            // Two semicolons: third and fourth are the first and last six bytes of what follows,
            // and they overlap when that is shorter than twelve, so abcdefghij gives abcdef and
            // efghij.
            third = rest.first(std::min<qsizetype>(6, rest.size()));
            fourth = rest.last(std::min<qsizetype>(6, rest.size()));
        } else if (n == 3) {
            source = between(cuts[0], cuts[1]);
            third = between(cuts[1], cuts[2]);
            fourth = record.sliced(cuts[2] + 1);
        }
        // Quantity mode drops third and fourth; with two semicolons slots 3 and 4 are still
        // written below, around empty text, but with three they are not.
        if (quantityMode) {
            third = {};
            fourth = {};
        }

        // Slot 0, barcode and slot 1 come first, then quantity and slot 2, then third, slot 3,
        // fourth and slot 4, each only as far as the record reaches: ABC with only slot 1 set to
        // 124 gives ABC|.
        QByteArray line;
        putSlot(line, 0);
        // Any record with fewer than four semicolons, even one with none, is fitted here, so a bad
        // barcode fit costs each of them its line.
        const std::optional<QByteArray> code = fitted(barcode, barcodeFit);
        if (!code)
            return std::nullopt;
        line += *code;
        putSlot(line, 1);
        if (n >= 1) {
            const std::optional<QByteArray> amount = fitted(normaliseQuantity(source), quantityFit);
            if (!amount)
                return std::nullopt;
            line += *amount;
            putSlot(line, 2);
        }
        if (n == 2 || (n == 3 && !quantityMode)) {
            line += third;
            putSlot(line, 3);
            line += fourth;
            putSlot(line, 4);
        }
        return line;
    }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Plain decimal text: "0", or an optional minus, digits without a leading zero (a lone "0" before a point) and a
// fraction without trailing zeros.
bool isPlainDecimal(QByteArrayView text)
{
    if (text == "0")
        return true;
    if (text.startsWith('-'))
        text = text.sliced(1);
    const qsizetype point = text.indexOf('.');
    const QByteArrayView whole = point < 0 ? text : text.first(point);
    if (whole.isEmpty() || !std::all_of(whole.begin(), whole.end(), isDigit))
        return false;
    // Leading zeros are refused: 01 and 00.5 fail, 0.5 passes.
    if (whole.size() > 1 && whole.front() == '0')
        return false;
    // With no point, the whole part can be 0 here only when the text was -0, which is refused; a
    // lone 0 already returned true.
    if (point < 0)
        return whole != "0";
    const QByteArrayView fraction = text.sliced(point + 1);
    // A point needs digits after it and no trailing zero: 1. and 1.50 fail, 1.5 passes.
    return !fraction.isEmpty() && std::all_of(fraction.begin(), fraction.end(), isDigit) && fraction.back() != '0';
}

void checkLine(Invariants &invariants, const std::optional<QByteArray> &got, const std::optional<QByteArray> &want,
               QByteArrayView record, const char *what)
{
    // A line on one side and none on the other is itself a broken invariant; only two lines are
    // compared byte for byte.
    if (got.has_value() != want.has_value())
        invariants.check(false, got ? "a record that cannot be formatted got a line" : "a record got no line", record);
    else if (got)
        invariants.checkEqual(*got, *want, what);
}

} // namespace

QByteArray checkRecordFormatter(QByteArrayView data)
{
    FuzzInput in(data);
    // Starts from the fallback configuration, so only the layout fields set below vary with the
    // input.
    DownloadConfig config = DownloadConfig::downloadFallback();
    LineModel model;
    bool separatorsUsable = true;
    // Listed in the order of the model's slots 0 to 4, so the date separator field is slot 3,
    // between third and fourth.
    QByteArray *const separatorFields[5] = {&config.RecordHeaderChar, &config.FieldSeparatorChar,
                                            &config.RecordTerminatorChar, &config.DateSeparatorChar,
                                            &config.RecordTerminator2Char};
    for (std::size_t slot = 0; slot < 5; ++slot) {
        const Setting setting = separator(in);
        *separatorFields[slot] = setting.text;
        model.slots[slot] = setting.none ? NoCharacter : setting.value;
        // Any code outside 0..255 that writes something must make prepareSeparators refuse the
        // whole set.
        if (!setting.none && (setting.value < 0 || setting.value > 255))
            separatorsUsable = false;
    }
    model.barcodeFit =
        fixedLength(in, config.BarcodeFixedLength, config.BarcodeLength, config.BarcodeFiller, config.BarcodeAlign);
    model.quantityFit =
        fixedLength(in, config.QuantityFixedLength, config.QuantityLength, config.QuantityFiller, config.QuantityAlign);
    config.UseQuantity = flag(in);
    model.quantityMode = config.UseQuantity == "1";

    Invariants invariants;
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(config);
    // Whether the refusal was right or wrong, without a formatter nothing is left to test.
    if (!invariants.check(formatter.has_value() == separatorsUsable,
                          separatorsUsable ? "usable separator codes refused" : "a separator code out of range taken",
                          config.RecordHeaderChar + ',' + config.FieldSeparatorChar + ',' +
                              config.RecordTerminatorChar + ',' + config.DateSeparatorChar + ',' +
                              config.RecordTerminator2Char) ||
        !formatter)
        return invariants.failure();

    // The bytes the settings did not use are the records, one per carriage return.
    const QByteArrayView records = in.rest();
    // Running on while from equals the size gives a last empty record: a\rb\r yields a, b and an
    // empty record, and empty input yields one empty record; the first broken invariant ends the
    // loop.
    for (qsizetype from = 0; from <= records.size() && invariants.held();) {
        qsizetype end = records.indexOf('\r', from);
        if (end < 0)
            end = records.size();
        const QByteArrayView record = records.sliced(from, end - from);
        from = end + 1;

        const std::optional<QByteArray> line = formatter->formatRecord(record);
        const std::optional<QByteArray> want = model.line(record);
        checkLine(invariants, line, want, record, "the line differs from the layout");
        // lineFor must return the formatted line, or the record unchanged when there is none.
        invariants.checkEqual(formatter->lineFor(record), line ? QByteArrayView(*line) : record,
                              "lineFor is neither the line nor the record");
        if (record.count(';') >= 4)
            checkLine(invariants, line, record.toByteArray(), record, "a record with four semicolons was reshaped");
        // The quantity text runs from the first semicolon to the next one or to the end; whatever
        // the fits and the line come to, its normalised form must be plain decimal.
        const qsizetype cut = record.indexOf(';');
        if (cut >= 0) {
            QByteArrayView source = record.sliced(cut + 1);
            if (const qsizetype next = source.indexOf(';'); next >= 0)
                source = source.first(next);
            const QByteArray amount = normaliseQuantity(source);
            invariants.check(isPlainDecimal(amount), "a quantity is not plain decimal text", amount);
        }
    }
    return invariants.failure();
}
