// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartcodes.h"
#include "qrcode.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QPainter;

// Lays out a chart's codes in a grid and paints them: each QR code as filled squares with its caption under it.
// Everything is drawn as vectors, so the chart is as sharp on a 1200 dpi printer as on the screen.
class ChartPainter
{
public:
    explicit ChartPainter(Chart chart);

    const QList<ChartCode> &codes() const { return m_codes; }
    // The whole chart, in pixels at the screen's scale.
    QSize size() const { return m_size; }
    // Where code i lies with its quiet zone: a decoded symbol found inside belongs to that code.
    QRect codeRect(int index) const;
    // Paints the chart with its top left corner at the painter's origin, on white.
    void paint(QPainter &painter) const;

private:
    QRect cellRect(int index) const;

    QList<ChartCode> m_codes;
    QList<std::optional<QrCode>> m_symbols;
    QFont m_captionFont;
    int m_columns = 1;
    int m_symbolSide = 0; // pixels, quiet zone included; the same for every cell so the rows line up
    int m_captionHeight = 0;
    QSize m_cell;
    QSize m_size;
};
