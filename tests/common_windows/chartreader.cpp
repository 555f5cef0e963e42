// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartreader.h"

#include "chartpainter.h"

#include <ZXing/ReadBarcode.h>

namespace {

// How far around a code's quiet zone its cell is read, in screen pixels: half the gap to the next cell.
constexpr int Reach = 4;

struct FoundCode
{
    QByteArray payload;
    ZXing::BarcodeFormat format;
    QPoint centre;
};

ZXing::BarcodeFormat formatOf(Symbology symbology)
{
    switch (symbology) {
    case Symbology::QrCode:
        break;
    case Symbology::Code128:
        return ZXing::BarcodeFormat::Code128;
    case Symbology::DataMatrix:
        return ZXing::BarcodeFormat::DataMatrix;
    case Symbology::Pdf417:
        return ZXing::BarcodeFormat::PDF417;
    }
    return ZXing::BarcodeFormat::QRCode;
}

QList<FoundCode> readCodes(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::BarcodeFormats matrixFormats;
    for (Symbology symbology : allSymbologies()) {
        if (symbology != Symbology::Code128)
            matrixFormats |= formatOf(symbology);
    }
    // Code 128 in a pass of its own, on the image as it is: ZXing 1.4 asserts when it compares a linear code
    // read from a downscaled copy with one read from the original.
    ZXing::Results results = ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(matrixFormats));
    const ZXing::Results linear = ZXing::ReadBarcodes(
        view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::Code128).setTryDownscale(false));
    results.insert(results.end(), linear.begin(), linear.end());
    QList<FoundCode> found;
    for (const ZXing::Result &result : results) {
        if (!result.isValid())
            continue;
        const ZXing::ByteArray &bytes = result.bytes();
        const ZXing::PointI centre = ZXing::Center(result.position());
        found.append({QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
                      result.format(), QPoint(centre.x, centre.y)});
    }
    return found;
}

QString shown(const QByteArray &payload)
{
    return QString::fromLatin1(payload.toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[]^_`{|}~"));
}

} // namespace

QStringList chartMismatches(const QImage &image, const ChartPainter &chart, qreal scale, QPoint offset)
{
    // Cell by cell, as a scanner aimed at one code reads it: ZXing 1.4 finds only one Data Matrix in a whole
    // picture, and passes over a PDF417 beside another in the same rows.
    QStringList mismatches;
    for (int i = 0; i < chart.codes().size(); ++i) {
        const ChartCode &code = chart.codes().at(i);
        const QRect cell = chart.codeRect(i).translated(offset).adjusted(-Reach, -Reach, Reach, Reach);
        const QRect drawn =
            QRectF(QPointF(cell.topLeft()) * scale, QSizeF(cell.size()) * scale).toAlignedRect() & image.rect();
        const QList<FoundCode> found = readCodes(image.copy(drawn));
        if (found.isEmpty()) {
            if (code.isSet())
                mismatches << QStringLiteral("\"%1\": no code read").arg(code.caption);
            continue;
        }
        for (const FoundCode &read : found) {
            if (!code.isSet())
                mismatches << QStringLiteral("\"%1\": not set, but reads %2").arg(code.caption, shown(read.payload));
            else if (read.payload != code.payload)
                mismatches << QStringLiteral("\"%1\": reads %2").arg(code.caption, shown(read.payload));
            else if (read.format != formatOf(code.symbology))
                mismatches << QStringLiteral("\"%1\": reads as %2")
                                  .arg(code.caption, QString::fromLatin1(ZXing::ToString(read.format)));
        }
        if (found.size() > 1)
            mismatches << QStringLiteral("\"%1\": %2 codes read").arg(code.caption).arg(found.size());
    }
    return mismatches;
}
