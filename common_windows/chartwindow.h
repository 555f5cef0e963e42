// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartcodes.h"
#include "chartpainter.h"

#include <QDialog>

class ChartPicture;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;

// A barcode chart: the codes the operator scans to set the scanner up, a line of advice, and printing.
class ChartWindow : public QDialog
{
    Q_OBJECT

public:
    // The command codes are read from setting-codes.conf as the window opens, so an edit shows at the next opening.
    explicit ChartWindow(Chart chart, QWidget *parent = nullptr);
    ~ChartWindow() override;

    // Paints the printed page onto a painter whose origin is the page's printable area, of that size in pixels at
    // that resolution.
    void paintPage(QPainter &painter, QSize page, int dpi) const;

private:
    void layOut(Chart chart);
    void printBarcodes();
    // For printing the window shows only the picture, on white and without its border.
    void setPrintLook(bool printing);
    bool printPage(QPrinter &printer);

    ChartPainter m_painter;
    ChartPicture *m_picture;
    QLabel *m_advice;
    QPushButton *m_print;
    QPushButton *m_quit;
};

// Opens a chart window modally, centred on the window that opens it, and returns when it is closed.
void showChartWindow(Chart chart, QWidget *parent);
