// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messagebox.h"

#include <QString>

// Every caption and text of the chart and About windows and of the suite's logo, in one place.
namespace CommonMessages {

// The name on the suite's logo, beside its barcode bars.
inline const QString LogoName = QStringLiteral("ZORVALINEX");

inline const QString CommandChartTitle = QStringLiteral("Command Barcodes");
// The double blank is kept as written; as a window title it also names the PDF, where
// windowTitle().simplified() turns "Quantity  Barcodes" into "Quantity Barcodes.pdf".
inline const QString QuantityChartTitle = QStringLiteral("Quantity  Barcodes");
// The wizard's chart names Inventory mode as well, which the manager's advice leaves out; both
// wrap in the label beside the buttons.
inline const QString WizardCommandAdvice = QStringLiteral(
    "Program works only in Bluetooth SPP mode, Inventory, so scan the related setting barcode, then do the pairing in "
    "computer settings,  check the generated \"OUT\" Com Port, and connect the unit.");
inline const QString QuantityAdvice =
    QStringLiteral("Quantity Barcode chart, you can print this form and take with you while doing data collection, "
                   "in case you are using variable quantity field");
inline const QString ManagerCommandAdvice =
    QStringLiteral("Program works only in Bluetooth SPP mode, so scan the related setting barcode, then do the pairing "
                   "in computer settings,  check the generated \"OUT\" Com Port, and connect the unit.");
// The buttons are made at least 110 pixels wide, or wider when this caption's size hint asks for
// more.
inline const QString PrintButton = QStringLiteral("Print  Barcodes");
inline const QString QuitButton = QStringLiteral("Quit");

// After a box's line on standard error in an unattended run, when the box was a question
// (MessageBox::answerUnattended).
inline const QString AnsweredNoUnattended = QStringLiteral(" - answered No: nobody is there to answer");

// The chart window uses this one title for its print question, the no-printer question and the
// failure notice alike.
inline const QString WarningTitle = QStringLiteral("WARNING !");
// Any answer but Yes ends the printing before a printer is looked for.
inline const QString PrintQuestion =
    QStringLiteral("You can print these Barcode in case is hard to read on the screen !");
// Asked only when there is no default printer; Yes leads on to choosing a PDF file name.
inline const QString NoPrinter =
    QStringLiteral("No default printer is installed. Do you want to save the barcodes as a PDF file instead ?");
inline const QString PdfDialogTitle = QStringLiteral("Save the barcodes as PDF");
inline const QString PdfFilter = QStringLiteral("PDF files (*.pdf)");

// Chosen when the printer's output format is not PDF, with the name the printer reports.
inline QString printerFailed(const QString &printer)
{
    return QStringLiteral("The barcodes could not be printed on the printer \"%1\".").arg(printer);
}

// Chosen when the output went to a PDF, with the printer's output file name.
inline QString pdfFailed(const QString &fileName)
{
    return QStringLiteral("The barcodes could not be saved to the file \"%1\".").arg(fileName);
}

inline const QString AboutTitle = QStringLiteral("About");
inline const QString AboutProduct = QStringLiteral("Bluetooth SPP manager");
inline const QString AboutScanners = QStringLiteral("for Multi standard Wireless scanners");
inline const QString AboutWebsite = QStringLiteral("www.zorvalinex.example");
inline const QString AboutSupportSite = QStringLiteral("support.zorvalinex.example");

} // namespace CommonMessages
