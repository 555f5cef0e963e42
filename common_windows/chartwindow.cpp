// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartwindow.h"

#include "chartpicture.h"
#include "commonmessages.h"
#include "look.h"
#include "printtarget.h"
#include "settingcodes.h"
#include "windowplacement.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int Gap = 8;
constexpr int ButtonHeight = 30;
// The window's own pixels are screen pixels at 96 dpi; on paper the chart keeps that size when it fits.
constexpr qreal ScreenDpi = 96.0;

struct ChartLook
{
    const char *objectName;
    QString title;
    QString advice;
    bool printOverPicture; // the manager's chart: Print over the picture's lower left corner, Quit alone below
};

ChartLook lookOf(Chart chart)
{
    switch (chart) {
    case Chart::WizardCommands:
        return {"SOUNDc", CommonMessages::CommandChartTitle, CommonMessages::WizardCommandAdvice, false};
    case Chart::Quantity:
        return {"SOUNDf", CommonMessages::QuantityChartTitle, CommonMessages::QuantityAdvice, false};
    case Chart::ManagerCommands:
        break;
    }
    return {"SOUND", CommonMessages::CommandChartTitle, CommonMessages::ManagerCommandAdvice, true};
}

void letEventsRun()
{
    // Repaints and the like, but no clicks or keys in the middle of printing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ChartWindow::ChartWindow(Chart chart, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_painter(chart, SettingCodes::loadStandard()), m_picture(new ChartPicture(m_painter, this)),
      m_advice(new QLabel(this)), m_print(new QPushButton(CommonMessages::PrintButton, this)),
      m_quit(new QPushButton(CommonMessages::QuitButton, this))
{
    const ChartLook look = lookOf(chart);
    setObjectName(QLatin1String(look.objectName));
    setWindowTitle(look.title);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_advice->setObjectName(QStringLiteral("Label1"));
    m_advice->setText(look.advice);
    m_advice->setWordWrap(true);
    m_print->setObjectName(QStringLiteral("Command1"));
    m_quit->setObjectName(QStringLiteral("Command3"));
    setAutoFillBackground(true);
    setPrintLook(false);
    layOut(chart);

    connect(m_print, &QPushButton::clicked, this, &ChartWindow::printBarcodes);
    connect(m_quit, &QPushButton::clicked, this, &ChartWindow::accept);
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::layOut(Chart chart)
{
    const bool printOverPicture = lookOf(chart).printOverPicture;
    const int buttonWidth = std::max({110, m_print->sizeHint().width(), m_quit->sizeHint().width()});
    // The manager's Print button needs a free strip at the bottom of the picture so it covers no code.
    const int footer = printOverPicture ? ButtonHeight + 2 * Gap : 0;
    m_picture->setGeometry(Gap, Gap, m_painter.size().width() + 2, m_painter.size().height() + 2 + footer);

    const int width = m_picture->width() + 2 * Gap;
    const int buttonsWidth = printOverPicture ? buttonWidth : 2 * buttonWidth + Gap;
    const int adviceWidth = width - 3 * Gap - buttonsWidth;
    const int rowTop = m_picture->geometry().bottom() + 1 + Gap;
    const int rowHeight = std::max(m_advice->heightForWidth(adviceWidth), ButtonHeight);
    m_advice->setGeometry(Gap, rowTop, adviceWidth, rowHeight);

    const int buttonTop = rowTop + rowHeight - ButtonHeight;
    m_quit->setGeometry(width - Gap - buttonWidth, buttonTop, buttonWidth, ButtonHeight);
    if (printOverPicture) {
        m_print->setGeometry(m_picture->x() + Gap, m_picture->geometry().bottom() - Gap - ButtonHeight, buttonWidth,
                             ButtonHeight);
    } else {
        m_print->setGeometry(m_quit->x() - Gap - buttonWidth, buttonTop, buttonWidth, ButtonHeight);
    }
    setFixedSize(width, rowTop + rowHeight + Gap);
}

void ChartWindow::setPrintLook(bool printing)
{
    m_advice->setVisible(!printing);
    m_print->setVisible(!printing);
    m_quit->setVisible(!printing);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, printing ? QColor(Qt::white) : Look::Face);
    setPalette(colours);
    m_picture->setFrameShape(printing ? QFrame::NoFrame : QFrame::Box);
}

void ChartWindow::printBarcodes()
{
    using namespace CommonMessages;
    if (MessageBox::question(this, WarningTitle, PrintQuestion) != MessageBox::Answer::Yes)
        return;
    std::unique_ptr<QPrinter> printer = PrintTarget::defaultPrinter();
    if (!printer) {
        // A page that silently goes nowhere would look like a printer fault; offer the file instead.
        if (MessageBox::question(this, WarningTitle, NoPrinter) != MessageBox::Answer::Yes)
            return;
        const QString fileName = PrintTarget::askPdfFileName(this, windowTitle().simplified() + QStringLiteral(".pdf"));
        if (fileName.isEmpty())
            return;
        printer = PrintTarget::pdfPrinter(fileName);
    }
    printer->setDocName(windowTitle());

    // Hiding the buttons moves the keyboard focus; it goes back where it was, with the rest of the look.
    const QPointer<QWidget> focused = focusWidget();
    setPrintLook(true);
    letEventsRun();
    const bool printed = printPage(*printer);
    letEventsRun();
    setPrintLook(false);
    if (focused)
        focused->setFocus();

    if (!printed) {
        const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
        MessageBox::information(this, WarningTitle,
                                toFile ? pdfFailed(printer->outputFileName()) : printerFailed(printer->printerName()));
    }
}

bool ChartWindow::printPage(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintPage(painter, printer.pageLayout().paintRectPixels(printer.resolution()).size(), printer.resolution());
    return painter.end();
}

void ChartWindow::paintPage(QPainter &painter, QSize page, int dpi) const
{
    // The window's own size on paper, made smaller only when the page is too narrow or too short.
    const qreal scale = std::min({dpi / ScreenDpi, page.width() / qreal(width()), page.height() / qreal(height())});
    painter.save();
    painter.scale(scale, scale);
    // Painted straight onto the page rather than grabbed as a bitmap, so the codes stay sharp: the window as it
    // looks while printing, the picture alone on white and without its border.
    painter.fillRect(rect(), Qt::white);
    painter.translate(m_picture->pos());
    m_painter.paint(painter);
    painter.restore();
}

void showChartWindow(Chart chart, QWidget *parent)
{
    ChartWindow window(chart, parent);
    centreOnOpener(&window, parent);
    execModal(window);
}
