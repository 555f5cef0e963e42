// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Four pixels a module reads well from a screen; the quiet zone of four modules is what QR readers need.
constexpr int ModulePixels = 4;
constexpr int QuietModules = 4;
constexpr int Margin = 8;
constexpr int CellPadding = 8;

// The dark modules as one path of horizontal runs: one filled shape per code, without seams between squares
// when a printer scales it to a fraction of a device pixel.
QPainterPath modulePath(const QrCode &code)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size();) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < code.size() && code.isDark(x, y))
                ++x;
            path.addRect(start * ModulePixels, y * ModulePixels, (x - start) * ModulePixels, ModulePixels);
        }
    }
    return path;
}

} // namespace

ChartPainter::ChartPainter(Chart chart) : m_codes(chartCodes(chart)), m_columns(std::max(1, chartColumns(chart)))
{
    m_captionFont.setPixelSize(14);
    m_captionFont.setBold(true);
    const QFontMetrics metrics(m_captionFont);
    m_captionHeight = metrics.height();

    int widestCaption = 0;
    int modules = 21; // the smallest QR code
    for (const ChartCode &code : m_codes) {
        m_symbols.append(QrCode::encode(code.payload));
        if (m_symbols.last())
            modules = std::max(modules, m_symbols.last()->size());
        widestCaption = std::max(widestCaption, metrics.horizontalAdvance(code.caption));
    }
    m_symbolSide = (modules + 2 * QuietModules) * ModulePixels;
    m_cell = QSize(std::max(m_symbolSide, widestCaption) + CellPadding, m_symbolSide + m_captionHeight + CellPadding);
    const int rows = (int(m_codes.size()) + m_columns - 1) / m_columns;
    m_size = QSize(m_columns * m_cell.width() + 2 * Margin, rows * m_cell.height() + 2 * Margin);
}

QRect ChartPainter::cellRect(int index) const
{
    const int row = index / m_columns, column = index % m_columns;
    // A short last row is centred under the full ones.
    const int inRow = std::min(m_columns, int(m_codes.size()) - row * m_columns);
    const int rowLeft = Margin + (m_columns - inRow) * m_cell.width() / 2;
    return QRect(QPoint(rowLeft + column * m_cell.width(), Margin + row * m_cell.height()), m_cell);
}

QRect ChartPainter::codeRect(int index) const
{
    const QRect cell = cellRect(index);
    const int side =
        m_symbols.at(index) ? (m_symbols.at(index)->size() + 2 * QuietModules) * ModulePixels : m_symbolSide;
    // Centred in the cell's square above the caption.
    const QPoint centre(cell.center().x(), cell.top() + CellPadding / 2 + m_symbolSide / 2);
    return QRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

void ChartPainter::paint(QPainter &painter) const
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), m_size), Qt::white);
    painter.setFont(m_captionFont);
    for (int i = 0; i < m_codes.size(); ++i) {
        const QRect symbol = codeRect(i);
        if (const std::optional<QrCode> &code = m_symbols.at(i)) {
            painter.fillPath(
                modulePath(*code).translated(symbol.topLeft() + QPoint(QuietModules, QuietModules) * ModulePixels),
                Qt::black);
        } else {
            // A payload too long for a QR code: show that something is wrong rather than an empty space.
            painter.setPen(Qt::red);
            painter.drawRect(symbol.adjusted(0, 0, -1, -1));
            painter.drawLine(symbol.topLeft(), symbol.bottomRight());
            painter.drawLine(symbol.topRight(), symbol.bottomLeft());
        }
        const QRect cell = cellRect(i);
        const QRect caption(cell.left(), cell.top() + CellPadding / 2 + m_symbolSide, cell.width(), m_captionHeight);
        painter.setPen(Qt::black);
        painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, m_codes.at(i).caption);
    }
    painter.restore();
}
