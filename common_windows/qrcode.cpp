// SPDX-License-Identifier: GPL-3.0-or-later

#include "qrcode.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <stdexcept>
#include <string>

namespace {

// ZXing's scale of error correction runs from 0 to 8; 4 is level M, which still reads from a worn printout.
constexpr int LevelM = 4;

} // namespace

std::optional<QrCode> QrCode::encode(const QByteArray &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    // One wide character per byte: the writer then stores each byte unchanged.
    std::wstring contents;
    for (char byte : payload)
        contents.push_back(wchar_t(static_cast<unsigned char>(byte)));
    ZXing::BitMatrix matrix;
    try {
        // The quiet zone is the painter's job; margin 0 gives exactly one matrix cell per module.
        matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                     .setMargin(0)
                     .setEccLevel(LevelM)
                     .encode(contents, 0, 0);
    } catch (const std::exception &) {
        // The library reports a payload it cannot encode by throwing; nothing else here does.
        return std::nullopt;
    }
    if (matrix.width() <= 0 || matrix.width() != matrix.height())
        return std::nullopt;
    QrCode code;
    code.m_size = matrix.width();
    code.m_dark.reserve(code.m_size * code.m_size);
    for (int y = 0; y < code.m_size; ++y) {
        for (int x = 0; x < code.m_size; ++x)
            code.m_dark.append(matrix.get(x, y));
    }
    return code;
}
