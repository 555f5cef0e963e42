// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QPoint>
#include <QStringList>

class ChartPainter;

// Reads the barcode of each cell of an image that shows the chart, drawn at the scale with its top left corner at
// the offset, and compares it with the chart's code: a code that cannot be read where it is drawn, one that reads
// otherwise than its payload or as another symbology, one found where a code is not set, two in a cell. Empty when
// every set code reads as its payload.
QStringList chartMismatches(const QImage &image, const ChartPainter &chart, qreal scale = 1, QPoint offset = QPoint());
