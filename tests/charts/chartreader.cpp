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

// Reads every code of the formats in the image with ZXing's defaults, try-harder among them, as a person's tool
// does. Linear codes in a pass of their own, on the image as it is: ZXing 1.4 asserts when it compares a linear
// code read from a downscaled copy with one read from the original.
QList<FoundCode> readCodes(const QImage &image, ZXing::BarcodeFormats formats)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::Results results;
    if (const ZXing::BarcodeFormats matrix = formats & ZXing::BarcodeFormat::MatrixCodes; !matrix.empty())
        results = ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(matrix).setTryHarder(true));
    if (const ZXing::BarcodeFormats linear = formats & ZXing::BarcodeFormat::LinearCodes; !linear.empty()) {
        const ZXing::Results found = ZXing::ReadBarcodes(
            view, ZXing::DecodeHints().setFormats(linear).setTryHarder(true).setTryDownscale(false));
        results.insert(results.end(), found.begin(), found.end());
    }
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

// The formats the charts are drawn in.
ZXing::BarcodeFormats chartFormats()
{
    ZXing::BarcodeFormats formats;
    for (Symbology symbology : allSymbologies())
        formats |= formatOf(symbology);
    return formats;
}

QString shown(const QByteArray &payload)
{
    return QString::fromLatin1(payload.toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[]^_`{|}~"));
}

} // namespace

QStringList chartMismatches(const QImage &image, const ChartPainter &chart, qreal scale, QPoint offset)
{
    // Cell by cell, as a scanner aimed at one code reads it: ZXing 1.4 finds one Data Matrix at most in a whole
    // picture (wholePictureLimit).
    QStringList mismatches;
    for (int i = 0; i < chart.codes().size(); ++i) {
        const ChartCode &code = chart.codes().at(i);
        const QRect cell = chart.codeRect(i).translated(offset).adjusted(-Reach, -Reach, Reach, Reach);
        const QRect drawn =
            QRectF(QPointF(cell.topLeft()) * scale, QSizeF(cell.size()) * scale).toAlignedRect() & image.rect();
        const QList<FoundCode> found = readCodes(image.copy(drawn), chartFormats());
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

QStringList wholePictureMismatches(const QImage &image, const QList<ChartCode> &codes)
{
    // Every format ZXing knows: a stray read of another kind is what a person would see too.
    QList<FoundCode> found = readCodes(image, ZXing::BarcodeFormat::Any);
    QStringList mismatches;
    for (const ChartCode &code : codes) {
        if (!code.isSet())
            continue;
        const qsizetype times = std::count_if(found.cbegin(), found.cend(), [&](const FoundCode &read) {
            return read.payload == code.payload && read.format == formatOf(code.symbology);
        });
        if (times != 1)
            mismatches << QStringLiteral("\"%1\": read %2 times").arg(code.caption).arg(times);
        found.removeIf([&](const FoundCode &read) {
            return read.payload == code.payload && read.format == formatOf(code.symbology);
        });
    }
    for (const FoundCode &read : found) {
        mismatches << QStringLiteral("%1 %2 read, which no code carries")
                          .arg(QString::fromLatin1(ZXing::ToString(read.format)), shown(read.payload));
    }
    return mismatches;
}

QString wholePictureLimit(Symbology symbology)
{
#if SUITE_ZXING_VERSION_MAJOR < 2
    // Its Data Matrix detector looks along the image's middle pixel row only, and stops at the first symbol: one
    // elsewhere is not found at any module size, be it alone on the page.
    if (symbology == Symbology::DataMatrix)
        return QStringLiteral("ZXing " SUITE_ZXING_VERSION " finds a Data Matrix only where one crosses the picture's "
                              "middle pixel row, and one at most");
#else
    Q_UNUSED(symbology)
#endif
    return {};
}
