// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;

// Where a printed page goes: the default printer, or a PDF file the user names when no printer is installed.
// Tests answer the save dialog instead of a person and never reach a real printer.
class PrintTarget
{
public:
    // The default printer, ready to print on, or nothing when no printer is installed.
    static std::unique_ptr<QPrinter> defaultPrinter();
    // A printer that writes the page to a PDF file.
    static std::unique_ptr<QPrinter> pdfPrinter(const QString &fileName);
    // A save dialog for the PDF file; empty when the user cancels.
    static QString askPdfFileName(QWidget *parent, const QString &suggestedName);

    // Tests: from now on there is no printer, and each save dialog is answered with the next of these file names
    // (empty once they run out, as if cancelled) and counted.
    static void answerForTests(QStringList fileNames = {});
    static int askedForTests();
};
