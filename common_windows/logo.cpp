// SPDX-License-Identifier: GPL-3.0-or-later

#include "logo.h"

#include "commonmessages.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

QPixmap suiteLogo(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    // The gradient runs diagonally from the top left corner to the bottom right, from navy to a
    // lighter blue.
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(40, 90, 200));
    // The fill covers the whole pixmap, whose contents are undefined until painted.
    painter.fillRect(pixmap.rect(), gradient);
    // A few bars of a barcode, then the name.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The bars stand centred: at 50 pixels high they start at 10 and are 30 tall.
    const int barTop = size.height() / 5, barHeight = size.height() * 3 / 5;
    const int widths[] = {2, 1, 3, 1, 2, 1, 1, 3};
    int x = 6;
    for (int w : widths) {
        painter.drawRect(x, barTop, w, barHeight);
        // Each bar is followed by a two-pixel gap, so the eight bars end at x = 6 + 14 + 16 = 36
        // and the name starts at 40.
        x += w + 2;
    }
    const QString &name = CommonMessages::LogoName;
    const QRect textArea(x + 4, 0, size.width() - x - 8, size.height());
    // When no size down to 7 pixels fits, the font is left at 7 pixels.
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    // Whatever font the system picks, the whole name must fit.
    for (int pixels = size.height() / 3; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(name) <= textArea.width())
            break;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

QIcon suiteIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0, 0, 128));
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::yellow);
    // Six bars at x = 5, 9, 13, 17, 21 and 25, alternately 2 and 1 pixels wide, each 20 pixels
    // tall.
    for (int x = 5, i = 0; x < 28; x += 4, ++i)
        painter.drawRect(x, 6, (i % 2) ? 1 : 2, 20);
    return QIcon(pixmap);
}
