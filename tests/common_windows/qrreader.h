// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QPoint>
#include <QStringList>

class ChartPainter;

// Reads every QR code in an image that shows the chart, drawn at the scale with its top left corner at the offset,
// and compares them with the chart's table: a code that cannot be read where it is drawn, one that reads
// otherwise than its payload, one too many. Empty when every code reads as its payload.
QStringList chartMismatches(const QImage &image, const ChartPainter &chart, qreal scale = 1, QPoint offset = QPoint());
