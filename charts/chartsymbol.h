// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The kinds of barcode a setting code may be printed as: what ZXing both writes and reads back.
enum class Symbology { QrCode, Code128, DataMatrix, Pdf417 };

// The symbology's word in setting-codes.conf ("qr", "code128", "datamatrix", "pdf417").
QString symbologyKey(Symbology symbology);
// Its name for people ("QR Code", "Code 128", "Data Matrix", "PDF417").
QString symbologyName(Symbology symbology);
// The symbology a word of setting-codes.conf names, in any case; nothing for an unknown word.
std::optional<Symbology> symbologyFromKey(const QString &key);
// Every symbology, in the order the guide lists them.
QList<Symbology> allSymbologies();

// A barcode's modules, encoded from the payload's bytes as they are (byte mode, no character-set marker).
class ChartSymbol
{
public:
    // Nothing when the symbology cannot carry the payload: empty, too long, a byte it has no code for, or one that
    // a reader would give back otherwise. Every symbol is read back once here, so what is drawn reads as written.
    static std::optional<ChartSymbol> encode(const QByteArray &payload, Symbology symbology);

    Symbology symbology() const { return m_symbology; }
    // A linear code (Code 128) is one row of modules: its bars run the symbol's whole height.
    bool isLinear() const { return m_symbology == Symbology::Code128; }
    // Modules across and down, without the quiet zone.
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isDark(int x, int y) const { return m_dark.at(y * m_width + x); }

private:
    Symbology m_symbology = Symbology::QrCode;
    int m_width = 0;
    int m_height = 0;
    QList<bool> m_dark;
};
