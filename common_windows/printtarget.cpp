// SPDX-License-Identifier: GPL-3.0-or-later

#include "printtarget.h"

#include "commonmessages.h"
#include "windowplacement.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// State that every PrintTarget call consults once tests switch it on; nothing shown ever sets
// active back to false, so it lasts for the rest of the process.
struct PrintAnswers
{
    bool active = false;
    QStringList fileNames;
    // Counts every askPdfFileName call while active, including those answered with an empty name.
    int asked = 0;
};

PrintAnswers &printAnswers()
{
    // A function-local static, created on first use, so every call in the process sees the same
    // answers.
    static PrintAnswers answers;
    return answers;
}

} // namespace

std::unique_ptr<QPrinter> PrintTarget::defaultPrinter()
{
    // While tests answer there is never a printer, so callers go the PDF way.
    if (printAnswers().active)
        return nullptr;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // A printer Qt cannot use counts as no printer at all.
    if (!printer->isValid())
        return nullptr;
    return printer;
}

std::unique_ptr<QPrinter> PrintTarget::pdfPrinter(const QString &fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    return printer;
}

QString PrintTarget::askPdfFileName(QWidget *parent, const QString &suggestedName)
{
    PrintAnswers &t = printAnswers();
    if (t.active) {
        ++t.asked;
        // Names are handed out in the order given; with ["a.pdf"] the first call gets "a.pdf" and
        // every later one gets empty, which callers take as a cancel.
        return t.fileNames.isEmpty() ? QString() : t.fileNames.takeFirst();
    }
    QFileDialog dialog(parent, CommonMessages::PdfDialogTitle, QDir::homePath(), CommonMessages::PdfFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(suggestedName);
    // A cancel and an accept with no file selected both give an empty name.
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void PrintTarget::answerForTests(QStringList fileNames)
{
    PrintAnswers &t = printAnswers();
    t.active = true;
    t.fileNames = std::move(fileNames);
    // Each new set of answers starts the count again from zero.
    t.asked = 0;
}

int PrintTarget::askedForTests()
{
    return printAnswers().asked;
}
