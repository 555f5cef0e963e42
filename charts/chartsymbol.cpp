// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartsymbol.h"

#include "chartmessages.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ZXing's scale of error correction runs from 0 to 8; 4 is level M, which still reads from a worn printout.
constexpr int LevelM = 4;

// The read-back picture: two pixels a module, a wide quiet zone, bars of a linear code twenty pixels high.
constexpr int ProbePixels = 2;
constexpr int ProbeQuiet = 10;
constexpr int ProbeBarRows = 10;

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

// What a reader makes of the modules: the writer takes some bytes as control codes (Code 128's FNC1 to FNC4
// lie in 0xF1..0xF4), so only a read-back tells for sure that the symbol carries the payload.
QByteArray readBack(const ChartSymbol &symbol)
{
    const int rows = symbol.isLinear() ? ProbeBarRows : symbol.height();
    const int width = (symbol.width() + 2 * ProbeQuiet) * ProbePixels;
    const int height = (rows + 2 * ProbeQuiet) * ProbePixels;
    std::vector<uint8_t> image(std::size_t(width) * std::size_t(height), 255);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            if (!symbol.isDark(x, symbol.isLinear() ? 0 : y))
                continue;
            for (int dy = 0; dy < ProbePixels; ++dy) {
                const std::size_t row = std::size_t((y + ProbeQuiet) * ProbePixels + dy) * std::size_t(width);
                for (int dx = 0; dx < ProbePixels; ++dx)
                    image[row + std::size_t((x + ProbeQuiet) * ProbePixels + dx)] = 0;
            }
        }
    }
    const ZXing::Result result =
        ZXing::ReadBarcode(ZXing::ImageView(image.data(), width, height, ZXing::ImageFormat::Lum),
                           ZXing::DecodeHints().setFormats(formatOf(symbol.symbology())).setIsPure(true));
    if (!result.isValid())
        return {};
    const ZXing::ByteArray &bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

QString symbologyKey(Symbology symbology)
{
    switch (symbology) {
    case Symbology::QrCode:
        break;
    case Symbology::Code128:
        return QStringLiteral("code128");
    case Symbology::DataMatrix:
        return QStringLiteral("datamatrix");
    case Symbology::Pdf417:
        return QStringLiteral("pdf417");
    }
    return QStringLiteral("qr");
}

QString symbologyName(Symbology symbology)
{
    switch (symbology) {
    case Symbology::QrCode:
        break;
    case Symbology::Code128:
        return ChartMessages::Code128Name;
    case Symbology::DataMatrix:
        return ChartMessages::DataMatrixName;
    case Symbology::Pdf417:
        return ChartMessages::Pdf417Name;
    }
    return ChartMessages::QrCodeName;
}

QList<Symbology> allSymbologies()
{
    return {Symbology::QrCode, Symbology::Code128, Symbology::DataMatrix, Symbology::Pdf417};
}

std::optional<Symbology> symbologyFromKey(const QString &key)
{
    for (Symbology symbology : allSymbologies()) {
        if (key.compare(symbologyKey(symbology), Qt::CaseInsensitive) == 0)
            return symbology;
    }
    return std::nullopt;
}

std::optional<ChartSymbol> ChartSymbol::encode(const QByteArray &payload, Symbology symbology)
{
    if (payload.isEmpty())
        return std::nullopt;
    // One wide character per byte: the writers then store each byte unchanged.
    std::wstring contents;
    bool plainAscii = true;
    for (char byte : payload) {
        contents.push_back(wchar_t(static_cast<unsigned char>(byte)));
        plainAscii = plainAscii && static_cast<unsigned char>(byte) < 0x80;
    }
    ZXing::BitMatrix matrix;
    try {
        // The quiet zone is the painter's job; margin 0 gives exactly one matrix cell per module.
        ZXing::MultiFormatWriter writer(formatOf(symbology));
        writer.setMargin(0);
        if (symbology == Symbology::QrCode)
            writer.setEccLevel(LevelM);
#if SUITE_ZXING_VERSION_MAJOR >= 2
        // ZXing 2 takes a character above 0x7F for text and refuses it; said to be bytes, it stores them as they
        // are (QR Code and PDF417 then mark the symbol as binary). A payload of plain ASCII is left as 1.4 writes it,
        // so that the same setting code prints the same symbol with either version.
        if (!plainAscii)
            writer.setEncoding(ZXing::CharacterSet::BINARY);
#else
        Q_UNUSED(plainAscii)
#endif
        matrix = writer.encode(contents, 0, 0);
    } catch (const std::exception &) {
        // The library reports a payload it cannot encode by throwing; nothing else here does.
        return std::nullopt;
    }
    if (matrix.width() <= 0 || matrix.height() <= 0)
        return std::nullopt;
    ChartSymbol symbol;
    symbol.m_symbology = symbology;
    symbol.m_width = matrix.width();
    // A linear code comes as rows of the same bars; one is all it takes.
    symbol.m_height = symbol.isLinear() ? 1 : matrix.height();
    symbol.m_dark.reserve(symbol.m_width * symbol.m_height);
    for (int y = 0; y < symbol.m_height; ++y) {
        for (int x = 0; x < symbol.m_width; ++x)
            symbol.m_dark.append(matrix.get(x, y));
    }
    if (readBack(symbol) != payload)
        return std::nullopt;
    return symbol;
}
