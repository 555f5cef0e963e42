// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// The number at the start of a text, as every code, length and quantity is read: blanks, tabs and line feeds are
// ignored wherever they stand, then an optional sign, digits and one decimal point; reading stops at the first other
// byte. A text without a number gives 0, so "NONE" and "VARIABLE" count as 0.
double readLeadingNumber(QByteArrayView text);

// Whether the text starts with a number as readLeadingNumber reads it, that is at least one digit: tells a real 0 from
// a text without a number, which also reads as 0.
bool holdsLeadingNumber(QByteArrayView text);

// readLeadingNumber without its fraction, clamped to the range of int: how character codes and lengths are taken.
int readLeadingWholeNumber(QByteArrayView text);

// The quantity as it goes into the line: the leading number of the source as plain decimal text ("003" -> "3",
// "12abc" -> "12", "" -> "0").
QByteArray normaliseQuantity(QByteArrayView source);

// Brings a value to a fixed length: align 'L' keeps the first characters and fills in front, 'R' keeps the last
// characters and fills behind, anything else fills behind. nullopt when the value is too long for any other
// alignment, the fill code lies outside 0..255 or the length is unusable.
std::optional<QByteArray> fitToLength(QByteArrayView value, int length, int fillCode, char align);

// Turns one downloaded record into its output line. Everything the configuration says about the line is read once
// by prepareSeparators, so formatting a record costs one allocation and no parsing.
class RecordFormatter
{
public:
    // Turns the five separator codes of the configuration into bytes once per run (and pre-reads the fixed-length
    // settings so the per-record path re-parses nothing). nullopt when a separator code lies outside 0..255.
    static std::optional<RecordFormatter> prepareSeparators(const DownloadConfig &config);

    // The record's output line without line end, or nullopt when it cannot be formatted.
    std::optional<QByteArray> formatRecord(QByteArrayView record) const;

    // The line to write: formatRecord's line, or the record itself when it cannot be formatted.
    QByteArray lineFor(QByteArrayView record) const;

private:
    struct FixedLength
    {
        bool enabled = false;
        int length = 0; // negative when no value can ever be fitted
        int fillCode = 0;
        char align = 'N';
    };

    enum Slot { RecordHeader, FieldSeparator, RecordTerminator, DateSeparator, RecordTerminator2, SlotCount };
    static constexpr int NoCharacter = -1;

    RecordFormatter() = default;

    std::array<int, SlotCount> m_slots{};
    FixedLength m_barcode;
    FixedLength m_quantity;
    bool m_quantityMode = false;
};
