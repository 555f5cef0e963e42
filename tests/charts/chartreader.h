// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartcodes.h"

#include <QImage>
#include <QPoint>
#include <QStringList>

class ChartPainter;

// Reads the barcode of each cell of an image that shows the chart, drawn at the scale with its top left corner at
// the offset, and compares it with the chart's code: a code that cannot be read where it is drawn, one that reads
// otherwise than its payload or as another symbology, one found where a code is not set, two in a cell. Empty when
// every set code reads as its payload.
QStringList chartMismatches(const QImage &image, const ChartPainter &chart, qreal scale = 1, QPoint offset = QPoint());

// Reads the whole image at once, as a person would check a screenshot or a printed page, and compares what it finds
// with the codes: each set code must be read exactly once, as its payload and symbology, and nothing else. The
// payloads must differ from one another, since a read is told apart by its payload.
QStringList wholePictureMismatches(const QImage &image, const QList<ChartCode> &codes);

// Why the ZXing in use cannot find every code of the symbology in a whole picture however well it is drawn; empty
// when it can. Each cell can still be read on its own.
QString wholePictureLimit(Symbology symbology);
