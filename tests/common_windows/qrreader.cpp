// SPDX-License-Identifier: GPL-3.0-or-later

#include "qrreader.h"

#include "chartpainter.h"

#include <ZXing/ReadBarcode.h>

namespace {

struct FoundCode
{
    QByteArray payload;
    QPoint centre;
};

QList<FoundCode> readQrCodes(const QImage &image)
{
    // ZXing is handed a luminance view, so the image is converted to 8-bit grey first; grey must
    // outlive view, which points into its bits.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // bytesPerLine is passed as the row stride because Qt pads each scan line to a 4-byte
    // boundary, which can be wider than the width.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Results results =
        ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    QList<FoundCode> found;
    for (const ZXing::Result &result : results) {
        // An invalid result is dropped here, so an unreadable code later shows as "no code read"
        // rather than as a wrong payload.
        if (!result.isValid())
            continue;
        const ZXing::ByteArray &bytes = result.bytes();
        // Only the centre of each code's position is kept; chartMismatches matches read codes to
        // cells by that point alone.
        const ZXing::PointI centre = ZXing::Center(result.position());
        found.append({QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
                      QPoint(centre.x, centre.y)});
    }
    return found;
}

} // namespace

QStringList chartMismatches(const QImage &image, const ChartPainter &chart, qreal scale, QPoint offset)
{
    QList<FoundCode> found = readQrCodes(image);
    QStringList mismatches;
    // Each chart code takes the first remaining read code whose centre lies in its drawn cell and
    // removes it. One read code therefore never satisfies two cells, and whatever is left
    // afterwards is reported as extra.
    for (int i = 0; i < chart.codes().size(); ++i) {
        const ChartCode &code = chart.codes().at(i);
        // The cell in chart pixels is shifted by offset, then scaled. With offset (1,1), a 50x50
        // cell at (10,20) and scale 2, drawn is (22,42) sized 100x100.
        const QRectF drawn =
            QRectF(chart.codeRect(i).translated(offset).topLeft() * scale, QSizeF(chart.codeRect(i).size()) * scale);
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const FoundCode &read) { return drawn.contains(read.centre); });
        if (it == found.end()) {
            mismatches << QStringLiteral("\"%1\": no code read").arg(code.caption);
            continue;
        }
        // A wrong payload still consumes the read code, so it is not reported a second time as one
        // too many.
        if (it->payload != code.payload)
            mismatches << QStringLiteral("\"%1\": reads %2").arg(code.caption, QString::fromLatin1(it->payload));
        found.erase(it);
    }
    for (const FoundCode &extra : found)
        mismatches << QStringLiteral("a code too many: %1").arg(QString::fromLatin1(extra.payload));
    return mismatches;
}
