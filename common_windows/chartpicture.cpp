// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartpicture.h"

#include "chartpainter.h"

#include <QPainter>

// The painter is held by reference and never copied, so it must outlive this box; a single
// one-pixel plain box is the border that the print look takes away.
ChartPicture::ChartPicture(const ChartPainter &painter, QWidget *parent) : QFrame(parent), m_painter(painter)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void ChartPicture::paintBox(QPainter &painter)
{
    painter.save();
    painter.fillRect(rect(), Qt::white);
    // With the print look the frame shape is NoFrame, so the same call paints the picture
    // borderless for a printer.
    if (frameShape() != QFrame::NoFrame)
        drawFrame(&painter);
    // The chart starts inside the one-pixel border, at (1, 1).
    painter.translate(contentsRect().topLeft());
    m_painter.paint(painter);
    painter.restore();
}

void ChartPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter);
}
