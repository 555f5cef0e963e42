// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartcodes.h"
#include "chartsymbol.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QPainter;
class SettingCodes;

// Lays out a chart's codes in a grid and paints them: each barcode as filled modules with its caption under it,
// a code that is not set as a marked empty cell that says where to set it. Everything is drawn as vectors, so the
// chart is as sharp on a 1200 dpi printer as on the screen.
class ChartPainter
{
public:
    ChartPainter(Chart chart, const SettingCodes &settings);

    const QList<ChartCode> &codes() const { return m_codes; }
    // The whole chart, in pixels at the screen's scale.
    QSize size() const { return m_size; }
    // Where code i lies with its quiet zone: a decoded symbol found inside belongs to that code. For a code that
    // is not set, its empty cell.
    QRect codeRect(int index) const;
    // Paints the chart with its top left corner at the painter's origin, on white.
    void paint(QPainter &painter) const;

private:
    QRect cellRect(int index) const;
    QSize symbolSize(int index) const;
    void paintEmptyCell(QPainter &painter, int index) const;

    QList<ChartCode> m_codes;
    QList<std::optional<ChartSymbol>> m_symbols;
    QString m_settingFile; // where a code that is not set goes, as the empty cell names it
    QFont m_captionFont;
    QFont m_noteFont;
    int m_columns = 1;
    QSize m_symbolBox; // pixels, quiet zone included; the same for every cell so the rows line up
    int m_captionHeight = 0;
    int m_pdf417Height = 0; // the tallest PDF417 code, quiet zone included
    QList<int> m_columnWidths;
    QSize m_size;
};
