// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

class ChartPainter;

// The chart's picture box: the painted chart on white, with a single-line border that printing takes away.
class ChartPicture : public QFrame
{
public:
    ChartPicture(const ChartPainter &painter, QWidget *parent);

    // Paints the box as it looks now, border included when it has one; on the screen and on a printer alike.
    void paintBox(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ChartPainter &m_painter;
};
