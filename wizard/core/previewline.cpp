// SPDX-License-Identifier: GPL-3.0-or-later

#include "previewline.h"

#include "formsave.h"
#include "quantitygrouper.h"
#include "recordformatter.h"

// The settings go through the download program's own separator preparation first; when it refuses
// them there is no line, and without quantities the single sample record is formatted as it
// stands.
std::optional<QByteArray> previewLine(const DownloadConfig &record)
{
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(record);
    if (!formatter)
        return std::nullopt;
    if (record.UseQuantity != FlagCode::On)
        return formatter->lineFor(PreviewSample::Record);
    // Grouped exactly as the download program does before it formats the line.
    QuantityGrouper grouper;
    // A code record followed by one record per digit of its quantity is fed in order, and the
    // grouped result is formatted; if finish() yields nothing, an empty record is formatted
    // instead.
    for (const char *sample : PreviewSample::QuantityRecords)
        grouper.addRecord(sample);
    return formatter->lineFor(grouper.finish().value_or(QByteArray()));
}

QString visibleBytes(QByteArrayView bytes)
{
    // Indexed by the byte's value, so only bytes 0 to 31 may look up a name here.
    static const char *const names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                          "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                          "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QString text;
    // Two characters per byte is only a first guess: named bytes such as "<NUL>" take five.
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32)
            text += QLatin1Char('<') + QLatin1String(names[byte]) + QLatin1Char('>');
        else if (byte == 127)
            text += QLatin1String("<DEL>");
        else if (byte >= 128 && byte < 160)
            text += QLatin1Char('<') + QString::number(byte) + QLatin1Char('>');
        else
            text += QLatin1Char(static_cast<char>(byte));
    }
    return text;
}

QString previewText(const WizardForm &form)
{
    // A copy, so that clearing an incomplete fixed length for the preview leaves the window's own
    // form unchanged; an empty string stands for settings the download program would refuse.
    WizardForm saved = form;
    clearIncompleteFixedLength(saved);
    const std::optional<QByteArray> line = previewLine(assembleRecord(saved));
    return line ? visibleBytes(*line) : QString();
}
