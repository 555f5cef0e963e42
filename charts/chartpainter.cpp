// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartpainter.h"

#include "chartmessages.h"
#include "settingcodes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>
#include <numeric>

namespace {

// Four pixels a module reads well from a screen; the quiet zone of four modules is what QR readers need.
constexpr int ModulePixels = 4;
constexpr int QuietModules = 4;
constexpr int SmallestQrModules = 21;
constexpr int Margin = 8;
constexpr int CellPadding = 8;
// PDF417 and Code 128 run wide: two pixels a module keeps a chart on the screen and still reads. Code 128 needs
// ten modules of quiet zone at each end, and bars as high as the smallest QR code's square.
constexpr int NarrowModulePixels = 2;
constexpr int Pdf417QuietModules = 2;
constexpr int LinearQuietModules = 10;
constexpr int SquareSide = (SmallestQrModules + 2 * QuietModules) * ModulePixels;
constexpr int LinearQuietPixels = 16; // above and below the bars
constexpr int LinearBarPixels = SquareSide - 2 * LinearQuietPixels;
// The empty cell's words.
constexpr int NotePadding = 6;

struct Scale
{
    int pixels;
    int quiet; // modules
};

Scale scaleOf(Symbology symbology)
{
    switch (symbology) {
    case Symbology::QrCode:
    case Symbology::DataMatrix:
        break;
    case Symbology::Pdf417:
        return {NarrowModulePixels, Pdf417QuietModules};
    case Symbology::Code128:
        return {NarrowModulePixels, LinearQuietModules};
    }
    return {ModulePixels, QuietModules};
}

// The symbol's size with its quiet zone, in pixels.
QSize pixelSize(const ChartSymbol &symbol)
{
    const Scale scale = scaleOf(symbol.symbology());
    const int width = (symbol.width() + 2 * scale.quiet) * scale.pixels;
    if (symbol.isLinear())
        return {width, LinearBarPixels + 2 * LinearQuietPixels};
    return {width, (symbol.height() + 2 * scale.quiet) * scale.pixels};
}

// The dark modules as one path of horizontal runs: one filled shape per code, without seams between squares
// when a printer scales it to a fraction of a device pixel. Placed inside the symbol's quiet zone.
QPainterPath modulePath(const ChartSymbol &symbol)
{
    const Scale scale = scaleOf(symbol.symbology());
    const int runHeight = symbol.isLinear() ? LinearBarPixels : scale.pixels;
    const QPoint origin(scale.quiet * scale.pixels, symbol.isLinear() ? LinearQuietPixels : scale.quiet * scale.pixels);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width();) {
            if (!symbol.isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < symbol.width() && symbol.isDark(x, y))
                ++x;
            path.addRect(origin.x() + start * scale.pixels, origin.y() + y * runHeight, (x - start) * scale.pixels,
                         runHeight);
        }
    }
    return path;
}

// Lets a long path break after each slash rather than anywhere.
QString breakableAtSlashes(QString text)
{
    return text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

} // namespace

ChartPainter::ChartPainter(Chart chart, const SettingCodes &settings)
    : m_codes(chartCodes(chart, settings)),
      m_settingFile(settings.files().isEmpty() ? SettingCodes::FileName : homeShortPath(settings.files().first())),
      m_columns(std::max(1, chartColumns(chart)))
{
    m_captionFont.setPixelSize(14);
    m_captionFont.setBold(true);
    m_noteFont.setPixelSize(10);
    const QFontMetrics metrics(m_captionFont);
    m_captionHeight = metrics.height();

    int widestCaption = 0;
    int qrModules = SmallestQrModules;
    int squareSide = 0;
    int tallest = 0;
    for (const ChartCode &code : m_codes) {
        m_symbols.append(code.isSet() ? ChartSymbol::encode(code.payload, code.symbology) : std::nullopt);
        if (const std::optional<ChartSymbol> &symbol = m_symbols.last()) {
            const QSize size = pixelSize(*symbol);
            if (symbol->symbology() == Symbology::QrCode)
                qrModules = std::max(qrModules, symbol->width());
            else if (symbol->symbology() == Symbology::DataMatrix)
                squareSide = std::max(squareSide, size.width());
            tallest = std::max(tallest, size.height());
            if (symbol->symbology() == Symbology::Pdf417)
                m_pdf417Height = std::max(m_pdf417Height, size.height());
        }
        widestCaption = std::max(widestCaption, metrics.horizontalAdvance(code.caption));
    }
    // Every cell has room for the largest QR code, so that the rows line up; a wide code widens its column only.
    squareSide = std::max(squareSide, (qrModules + 2 * QuietModules) * ModulePixels);
    m_symbolBox = QSize(squareSide, std::max(squareSide, tallest));
    m_columnWidths = QList<int>(m_columns, std::max(squareSide, widestCaption));
    for (int i = 0; i < m_codes.size(); ++i) {
        int &column = m_columnWidths[i % m_columns];
        column = std::max(column, symbolSize(i).width());
    }
    for (int &column : m_columnWidths)
        column += CellPadding;
    const int cellHeight = m_symbolBox.height() + m_captionHeight + CellPadding;
    const int rows = (int(m_codes.size()) + m_columns - 1) / m_columns;
    m_size = QSize(std::accumulate(m_columnWidths.cbegin(), m_columnWidths.cend(), 0) + 2 * Margin,
                   rows * cellHeight + 2 * Margin);
}

QSize ChartPainter::symbolSize(int index) const
{
    const std::optional<ChartSymbol> &symbol = m_symbols.at(index);
    return symbol ? pixelSize(*symbol) : QSize(m_symbolBox.width(), m_symbolBox.width());
}

QRect ChartPainter::cellRect(int index) const
{
    const int row = index / m_columns, column = index % m_columns;
    // A short last row is centred under the full ones.
    const int inRow = std::min(m_columns, int(m_codes.size()) - row * m_columns);
    const int fullWidth = std::accumulate(m_columnWidths.cbegin(), m_columnWidths.cend(), 0);
    const int rowWidth = std::accumulate(m_columnWidths.cbegin(), m_columnWidths.cbegin() + inRow, 0);
    const int left = Margin + (fullWidth - rowWidth) / 2 +
                     std::accumulate(m_columnWidths.cbegin(), m_columnWidths.cbegin() + column, 0);
    const int cellHeight = m_symbolBox.height() + m_captionHeight + CellPadding;
    return QRect(left, Margin + row * cellHeight, m_columnWidths.at(column), cellHeight);
}

QRect ChartPainter::codeRect(int index) const
{
    const QRect cell = cellRect(index);
    const QSize size = symbolSize(index);
    // Centred in the cell's box above the caption.
    const QPoint centre(cell.center().x(), cell.top() + CellPadding / 2 + m_symbolBox.height() / 2);
    // PDF417 codes of a row share their top edge: a reader looks for the next one along the pixel row where the
    // last one began, and passes over a shorter code hanging lower between two taller ones.
    const bool pdf417 = m_symbols.at(index) && m_symbols.at(index)->symbology() == Symbology::Pdf417;
    const int top = centre.y() - (pdf417 ? m_pdf417Height : size.height()) / 2;
    return QRect(centre.x() - size.width() / 2, top, size.width(), size.height());
}

void ChartPainter::paintEmptyCell(QPainter &painter, int index) const
{
    const QRect box = codeRect(index).adjusted(2, 2, -2, -2);
    painter.save();
    QPen border(Qt::red, 2, Qt::DashLine);
    painter.setPen(border);
    painter.drawRect(box);
    painter.setClipRect(box);
    const QRect inside = box.adjusted(NotePadding, NotePadding, -NotePadding, -NotePadding);
    painter.setFont(m_captionFont);
    const QRect title = painter.boundingRect(inside, Qt::AlignHCenter | Qt::AlignTop, ChartMessages::NotSet);
    painter.drawText(inside, Qt::AlignHCenter | Qt::AlignTop, ChartMessages::NotSet);
    painter.setPen(Qt::black);
    painter.setFont(m_noteFont);
    QTextOption wrap(Qt::AlignHCenter | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(inside.adjusted(0, title.height() + NotePadding / 2, 0, 0),
                     breakableAtSlashes(ChartMessages::whereToSet(m_codes.at(index).key, m_settingFile)), wrap);
    painter.restore();
}

void ChartPainter::paint(QPainter &painter) const
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), m_size), Qt::white);
    painter.setFont(m_captionFont);
    for (int i = 0; i < m_codes.size(); ++i) {
        const QRect symbol = codeRect(i);
        if (const std::optional<ChartSymbol> &code = m_symbols.at(i)) {
            painter.fillPath(modulePath(*code).translated(symbol.topLeft()), Qt::black);
        } else if (!m_codes.at(i).isSet()) {
            paintEmptyCell(painter, i);
        } else {
            // A payload the symbology cannot carry: show that something is wrong rather than an empty space.
            painter.setPen(Qt::red);
            painter.drawRect(symbol.adjusted(0, 0, -1, -1));
            painter.drawLine(symbol.topLeft(), symbol.bottomRight());
            painter.drawLine(symbol.topRight(), symbol.bottomLeft());
        }
        const QRect cell = cellRect(i);
        const QRect caption(cell.left(), cell.top() + CellPadding / 2 + m_symbolBox.height(), cell.width(),
                            m_captionHeight);
        painter.setPen(Qt::black);
        painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, m_codes.at(i).caption);
    }
    painter.restore();
}
