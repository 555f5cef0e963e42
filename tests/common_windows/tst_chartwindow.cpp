// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartpainter.h"
#include "chartpicture.h"
#include "chartreader.h"
#include "chartwindow.h"
#include "messagebox.h"
#include "modalprobe.h"
#include "printtarget.h"
#include "settingfiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Lets Chart values be stored in QTest data columns.
Q_DECLARE_METATYPE(Chart)

namespace {

// First message the Print button shows; printing() expects it first in every row.
const QString Question = QStringLiteral("You can print these Barcode in case is hard to read on the screen !");

// The payloads the charts carried while the scanner's codes were not known: with them set, the windows must look
// exactly as they did then (tests/common_windows/data holds the pictures).
const QByteArray FormerPlaceholders = "factory-default = PLACEHOLDER-FACTORY-DEFAULT\n"
                                      "default = PLACEHOLDER-DEFAULT\n"
                                      "bluetooth-spp = PLACEHOLDER-BLUETOOTH-SPP\n"
                                      "pairing = PLACEHOLDER-PAIRING\n"
                                      "real-time = PLACEHOLDER-REAL-TIME\n"
                                      "inventory = PLACEHOLDER-INVENTORY\n";

// A scanner's codes as a user writes them: each symbology once, control bytes, the user's entries over the site's.
const QByteArray SiteCodes = "factory-default code128 = \\x1b%FD\\r\n"
                             "pairing = SITE-PAIRING\n";
// UserCodes sets five of FormerPlaceholders' six keys. factory-default comes only from SiteCodes,
// and pairing appears in both files with a different payload and symbology.
const QByteArray UserCodes = "# the scanner's manual, page 12\n"
                             "default datamatrix = $DEF01\\r\\n\n"
                             "bluetooth-spp = %%BTSPP\\t1\n"
                             "pairing pdf417 = ^PAIR\\x00\n"
                             "real-time code128 = ~RT|\n"
                             "inventory qr = #INV=1\\\\\n";

// Every symbology but Data Matrix on one chart, a PDF417 and a Code 128 beside each other.
const QByteArray MixedCodes = "default pdf417 = $DEF01\\r\\n\n"
                              "bluetooth-spp = %%BTSPP\\t1\n"
                              "pairing pdf417 = ^PAIR\\x00\n"
                              "real-time code128 = ~RT|\n"
                              "inventory pdf417 = #INV=1\\\\\n";

// Finds a named child or ends the whole run with qFatal, so callers never hold a null pointer; a
// missing control means the window is not built at all.
template <typename T> T *control(QWidget &window, const char *name)
{
    T *child = window.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// Pages of a PDF: page objects, not the page tree ("/Type /Pages").
int pdfPageCount(const QByteArray &pdf)
{
    // The lookahead keeps "/Type /Pages" from matching, so each page object counts once. The
    // pattern is static so it is compiled once across calls.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Notes whether the window ever repainted in the print look: picture alone, on white, without its border.
class PrintLookSpy : public QObject
{
public:
    // Filters only Picture1's events. The spy keeps a reference to the window, so it must not
    // outlive it.
    explicit PrintLookSpy(QWidget &window) : m_window(window)
    {
        control<QFrame>(window, "Picture1")->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One paint in the print look sets seen for good; it is never reset, so a later normal
        // repaint cannot hide it.
        if (event->type() == QEvent::Paint) {
            auto *picture = static_cast<QFrame *>(watched);
            seen = seen || (!control<QLabel>(m_window, "Label1")->isVisible() &&
                            !control<QPushButton>(m_window, "Command1")->isVisible() &&
                            !control<QPushButton>(m_window, "Command3")->isVisible() &&
                            m_window.palette().color(QPalette::Window) == Qt::white &&
                            picture->frameShape() == QFrame::NoFrame);
        }
        // Returns false so the picture still receives and handles its paint event.
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

class TestChartWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsAndPlacement_data();
    void captionsAndPlacement();
    void everyShownCodeReadsAsItsPayload_data();
    void everyShownCodeReadsAsItsPayload();
    void everyCodeReadsFromTheWholePicture_data();
    void everyCodeReadsFromTheWholePicture();
    void looksAsBeforeWhenEveryCodeIsSet_data();
    void looksAsBeforeWhenEveryCodeIsSet();
    void printing_data();
    void printing();
    void opensModalCentredOnOpener_data();
    void opensModalCentredOnOpener();
};

void TestChartWindow::captionsAndPlacement_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<bool>("printOverPicture");

    QTest::addRow("wizard command chart")
        << Chart::WizardCommands << "SOUNDc"
        << "Command Barcodes"
        << "Program works only in Bluetooth SPP mode, Inventory, so scan the related setting barcode, then do the "
           "pairing in computer settings,  check the generated \"OUT\" Com Port, and connect the unit."
        << false;
    QTest::addRow("quantity chart keeps its two blanks")
        << Chart::Quantity << "SOUNDf"
        << "Quantity  Barcodes"
        << "Quantity Barcode chart, you can print this form and take with you while doing data collection, in case "
           "you are using variable quantity field"
        << false;
    QTest::addRow("manager command chart")
        << Chart::ManagerCommands << "SOUND"
        << "Command Barcodes"
        << "Program works only in Bluetooth SPP mode, so scan the related setting barcode, then do the pairing in "
           "computer settings,  check the generated \"OUT\" Com Port, and connect the unit."
        << true;
}

void TestChartWindow::captionsAndPlacement()
{
    QFETCH(Chart, chart);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, advice);
    QFETCH(bool, printOverPicture);
    // The window is not shown; names, texts, palette and geometry are read as construction left
    // them.
    ChartWindow window(chart);
    QCOMPARE(window.objectName(), name);
    QCOMPARE(window.windowTitle(), caption);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(224, 224, 224));
    auto *picture = control<QFrame>(window, "Picture1");
    QCOMPARE(picture->frameShape(), QFrame::Box);
    QCOMPARE(picture->lineWidth(), 1);
    auto *label = control<QLabel>(window, "Label1");
    QCOMPARE(label->text(), advice);
    auto *print = control<QPushButton>(window, "Command1");
    auto *quit = control<QPushButton>(window, "Command3");
    QCOMPARE(print->text(), QStringLiteral("Print  Barcodes"));
    QCOMPARE(quit->text(), QStringLiteral("Quit"));

    // window.rect() is in the window's own coordinates, the same ones its children's geometry()
    // uses.
    const QRect windowArea = window.rect();
    for (QWidget *child : {static_cast<QWidget *>(picture), static_cast<QWidget *>(label),
                           static_cast<QWidget *>(print), static_cast<QWidget *>(quit)})
        QVERIFY2(windowArea.contains(child->geometry()), qPrintable(child->objectName()));
    QVERIFY(label->geometry().top() > picture->geometry().bottom());
    // Quit at the lower right, beside the advice.
    QVERIFY(quit->geometry().left() > label->geometry().right());
    // Quit's bottom edge lies within 20 pixels of the window's bottom edge.
    QVERIFY(quit->geometry().bottom() > windowArea.height() - 20);
    // Manager chart: Print lies inside the picture, reaching below its middle and starting left of
    // its middle.
    if (printOverPicture) {
        QVERIFY(picture->geometry().contains(print->geometry()));
        QVERIFY(print->geometry().bottom() > picture->geometry().center().y());
        QVERIFY(print->geometry().left() < picture->geometry().center().x());
    } else {
        // Other charts: Print shares Quit's row, placed between the advice label and Quit.
        QCOMPARE(print->geometry().top(), quit->geometry().top());
        QVERIFY(print->geometry().left() > label->geometry().right());
        QVERIFY(print->geometry().right() < quit->geometry().left());
    }
    // A screen reader meets Print before Quit, and Print stays drawn over the picture it may sit on.
    const QObjectList children = window.children();
    QVERIFY(children.indexOf(print) < children.indexOf(quit));
    // Siblings stack in child order, later ones painted on top, so the picture must come before
    // Print.
    QVERIFY(children.indexOf(picture) < children.indexOf(print));
}

void TestChartWindow::everyShownCodeReadsAsItsPayload_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<bool>("filesWritten");
    QTest::addColumn<int>("dpi"); // 0: the picture on the screen; otherwise painted for a page as printing does

    // Each chart is run on the screen and at two print resolutions. Two more rows below cover
    // charts built with no setting files.
    const struct
    {
        Chart chart;
        const char *name;
    } charts[] = {{Chart::WizardCommands, "wizard command chart"},
                  {Chart::Quantity, "quantity chart"},
                  {Chart::ManagerCommands, "manager command chart"}};
    for (const auto &c : charts) {
        QTest::addRow("%s on the screen", c.name) << c.chart << true << 0;
        QTest::addRow("%s at 300 dpi", c.name) << c.chart << true << 300;
        QTest::addRow("%s at 600 dpi", c.name) << c.chart << true << 600;
    }
    // Without files, only codes with an empty key count as set, as the isSet check in the test
    // requires.
    QTest::addRow("wizard command chart with no file: empty cells") << Chart::WizardCommands << false << 0;
    QTest::addRow("manager command chart with no file, printed") << Chart::ManagerCommands << false << 300;
}

void TestChartWindow::everyShownCodeReadsAsItsPayload()
{
    QFETCH(Chart, chart);
    QFETCH(bool, filesWritten);
    QFETCH(int, dpi);
    const SettingFiles files;
    if (filesWritten) {
        QVERIFY(files.write(SettingFiles::Site, SiteCodes));
        QVERIFY(files.write(SettingFiles::User, UserCodes));
    }
    ChartWindow window(chart);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *picture = static_cast<ChartPicture *>(control<QFrame>(window, "Picture1"));

    // Built from files.load(), the same settings written above, so expected payloads match what
    // was written.
    const ChartPainter expected(chart, files.load());
    QVERIFY(files.load().problems().isEmpty());
    for (const ChartCode &code : expected.codes())
        QCOMPARE(code.isSet(), filesWritten || code.key.isEmpty());
    QImage shown;
    qreal scale = 1;
    // Where the chart starts inside the picture frame, past its border. With a 1-pixel box that is
    // (1, 1).
    QPoint offset = picture->contentsRect().topLeft();
    if (dpi == 0) {
        // A grab renders the frame widget itself, border included, which is why offset is passed.
        shown = picture->grab().toImage();
    } else {
        // As the print path paints a page: the picture box at the printer's resolution, drawn, not grabbed.
        scale = dpi / 96.0;
        // The image covers the whole picture box, border included. At 300 dpi the scale is 3.125,
        // so a 400x300 box becomes 1250x938, with 937.5 rounded.
        shown = QImage((QSizeF(picture->size()) * scale).toSize(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        painter.scale(scale, scale);
        picture->paintBox(painter);
    }
    // offset stays in screen pixels; chartMismatches shifts the cell by it before scaling.
    const QStringList mismatches = chartMismatches(shown, expected, scale, offset);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

void TestChartWindow::everyCodeReadsFromTheWholePicture_data()
{
    // As a person checks a chart: the whole screenshot, or the whole printed page, read at once.
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QByteArray>("codes"); // setting-codes.conf
    QTest::addColumn<int>("dpi"); // 0: a screenshot of the window; otherwise the printed page at that resolution

    const struct
    {
        Chart chart;
        const char *name;
    } charts[] = {{Chart::WizardCommands, "wizard command chart"}, {Chart::ManagerCommands, "manager command chart"}};
    const struct
    {
        int dpi;
        const char *name;
    } pictures[] = {{0, "screenshot"}, {300, "page at 300 dpi"}, {600, "page at 600 dpi"}};
    // Each symbology fills every command code on both command charts, once per picture kind, which
    // makes symbologies × 2 × 3 rows.
    for (Symbology symbology : allSymbologies()) {
        const QByteArray name = symbologyKey(symbology).toLatin1();
        for (const auto &c : charts) {
            for (const auto &picture : pictures)
                QTest::addRow("%s %s, %s", name.constData(), c.name, picture.name)
                    << c.chart << everyCommandCode(symbologyKey(symbology)) << picture.dpi;
        }
    }
    for (const auto &picture : pictures) {
        QTest::addRow("symbologies side by side, %s", picture.name)
            << Chart::WizardCommands << MixedCodes << picture.dpi;
        // An empty settings file, yet the test still requires every quantity code to be set.
        QTest::addRow("quantity chart, %s", picture.name) << Chart::Quantity << QByteArray() << picture.dpi;
    }
}

void TestChartWindow::everyCodeReadsFromTheWholePicture()
{
    QFETCH(Chart, chart);
    QFETCH(QByteArray, codes);
    QFETCH(int, dpi);
    const SettingFiles files;
    QVERIFY(files.write(SettingFiles::User, codes));
    ChartWindow window(chart);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QImage picture;
    if (dpi == 0) {
        picture = window.grab().toImage();
    } else {
        // The page a PDF printer gets, margins and all.
        const QPageLayout page = PrintTarget::pdfPrinter(QString())->pageLayout();
        const QRect printable = page.paintRectPixels(dpi);
        picture = QImage(page.fullRectPixels(dpi).size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        // Painting starts at the printable area's corner, so the margins stay white as on a real
        // page.
        painter.translate(printable.topLeft());
        window.paintPage(painter, printable.size(), dpi);
    }
    const ChartPainter expected(chart, files.load());
    // Takes the first non-empty limit among the codes' symbologies. If it stays empty, the whole
    // picture is expected to read.
    QString limit;
    for (const ChartCode &code : expected.codes()) {
        QVERIFY2(code.isSet(), qPrintable(code.caption));
        if (limit.isEmpty())
            limit = wholePictureLimit(code.symbology);
    }
    // With a limit, the check below is an expected failure that aborts the row with the limit as
    // its reason. If the check passes instead, QtTest reports an unexpected pass.
    if (!limit.isEmpty())
        QEXPECT_FAIL("", qPrintable(limit), Abort);
    const QStringList mismatches = wholePictureMismatches(picture, expected.codes());
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

void TestChartWindow::looksAsBeforeWhenEveryCodeIsSet_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addRow("wizard command chart") << Chart::WizardCommands;
    QTest::addRow("quantity chart") << Chart::Quantity;
    QTest::addRow("manager command chart") << Chart::ManagerCommands;
}

void TestChartWindow::looksAsBeforeWhenEveryCodeIsSet()
{
    QFETCH(Chart, chart);
    const SettingFiles files;
    QVERIFY(files.write(SettingFiles::User, FormerPlaceholders));
    ChartWindow window(chart);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both images are converted to one format so they compare pixel for pixel.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The reference file follows the window's objectName, for example chart-SOUNDc.png for the
    // wizard chart.
    const QString reference = QStringLiteral(CHART_REFERENCE_DIR "/chart-%1.png").arg(window.objectName());
    const QImage before = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!before.isNull(), qPrintable(reference));
    // Size is compared first, so a size difference is reported as such rather than as a bare
    // inequality.
    QCOMPARE(shown.size(), before.size());
    QVERIFY(shown == before);
}

void TestChartWindow::printing_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QList<MessageBox::Answer>>("answers");
    QTest::addColumn<QString>("pdfAnswer"); // "" cancels the save dialog, "-" means it must not open
    QTest::addColumn<QStringList>("texts"); // the messages shown, in order
    QTest::addColumn<bool>("written");

    using A = MessageBox::Answer;
    const QString noPrinter =
        QStringLiteral("No default printer is installed. Do you want to save the barcodes as a PDF file instead ?");
    QTest::addRow("No prints nothing") << Chart::Quantity << QList<A>{A::No} << "-" << QStringList{Question} << false;
    // Two Yes answers: print, then accept the PDF offer shown when no default printer is
    // installed.
    QTest::addRow("without a printer the page goes to the PDF named")
        << Chart::Quantity << QList<A>{A::Yes, A::Yes} << "page.pdf" << QStringList{Question, noPrinter} << true;
    QTest::addRow("the manager's chart prints as well")
        << Chart::ManagerCommands << QList<A>{A::Yes, A::Yes} << "page.pdf" << QStringList{Question, noPrinter} << true;
    QTest::addRow("PDF declined writes nothing")
        << Chart::WizardCommands << QList<A>{A::Yes, A::No} << "-" << QStringList{Question, noPrinter} << false;
    QTest::addRow("save dialog cancelled writes nothing")
        << Chart::WizardCommands << QList<A>{A::Yes, A::Yes} << "" << QStringList{Question, noPrinter} << false;
    // no-such-folder is never created inside the temporary folder, so writing fails and a third
    // message names the path.
    QTest::addRow("a PDF that cannot be written is reported")
        << Chart::WizardCommands << QList<A>{A::Yes, A::Yes} << "no-such-folder/page.pdf"
        << QStringList{Question, noPrinter, QStringLiteral("The barcodes could not be saved to the file \"%1\".")}
        << false;
}

void TestChartWindow::printing()
{
    QFETCH(Chart, chart);
    QFETCH(QList<MessageBox::Answer>, answers);
    QFETCH(QString, pdfAnswer);
    QFETCH(QStringList, texts);
    QFETCH(bool, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // An empty answer and "-" pass through unchanged; any other answer becomes a path inside the
    // temporary folder.
    const QString pdfPath =
        pdfAnswer.isEmpty() || pdfAnswer == QLatin1String("-") ? pdfAnswer : folder.filePath(pdfAnswer);
    // Answers are taken in order: first the print question, then the PDF offer.
    MessageBox::answerForTests(answers);
    // An empty list when the save dialog must not open; askedForTests below checks that it was not
    // asked.
    PrintTarget::answerForTests(pdfAnswer == QLatin1String("-") ? QStringList{} : QStringList{pdfPath});

    ChartWindow window(chart);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Taken before printing and compared at the end to show the window was restored.
    const QImage before = window.grab().toImage();
    // Installed after the first grab, so only paints during printing can set seen.
    const PrintLookSpy printLook(window);
    // Only the unwritable-PDF row shows three messages. There QPainter cannot begin on the file
    // and warns, and ignoreMessage also requires that warning to appear.
    if (texts.size() > 2)
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QTest::mouseClick(control<QPushButton>(window, "Command1"), Qt::LeftButton);

    QStringList shown;
    for (const MessageBox::Shown &message : MessageBox::shownForTests()) {
        QCOMPARE(message.title, QStringLiteral("WARNING !"));
        shown << message.text;
    }
    // Only the last text can be a template: %1 becomes the path, for example the temporary
    // folder's no-such-folder/page.pdf.
    if (texts.last().contains(QLatin1String("%1")))
        texts.last() = texts.last().arg(pdfPath);
    QCOMPARE(shown, texts);
    // The first box is the Yes/No print question in every row.
    QCOMPARE(MessageBox::shownForTests().first().question, true);
    // The save dialog is asked once, unless pdfAnswer is "-", in which case it is never asked.
    QCOMPARE(PrintTarget::askedForTests(), pdfAnswer == QLatin1String("-") ? 0 : 1);
    // Nothing else is written to the temporary folder, so an empty folder means no PDF was saved.
    QCOMPARE(QDir(folder.path()).isEmpty(), !written);
    QCOMPARE(printLook.seen, written || texts.size() > 2); // a failed print has been tried in the print look too
    if (written) {
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray content = pdf.readAll();
        // Exactly one page object: the chart goes on a single sheet.
        QCOMPARE(pdfPageCount(content), 1);
        // Drawn, not pasted: a bitmap on the page would blur the codes on a fine printer.
        QVERIFY(!content.contains("/Subtype /Image"));
    }

    // Whatever happened, the window is back as it was: advice, buttons, grey, border.
    QVERIFY(control<QLabel>(window, "Label1")->isVisible());
    QVERIFY(control<QPushButton>(window, "Command1")->isVisible());
    QVERIFY(control<QPushButton>(window, "Command3")->isVisible());
    QCOMPARE(window.grab().toImage(), before);
}

void TestChartWindow::opensModalCentredOnOpener_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QString>("name");
    QTest::addRow("wizard command chart") << Chart::WizardCommands << "SOUNDc";
    QTest::addRow("quantity chart") << Chart::Quantity << "SOUNDf";
    QTest::addRow("manager command chart") << Chart::ManagerCommands << "SOUND";
}

void TestChartWindow::opensModalCentredOnOpener()
{
    QFETCH(Chart, chart);
    QFETCH(QString, name);
    QWidget opener;
    opener.setGeometry(80, 60, 640, 480); // room for the widest chart on the 800 pixel test screen
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    // showChartWindow must block in a modal loop; the probe records the window and clicks Quit so
    // the call returns.
    const OpenedWindow opened = openAndQuit([&] { showChartWindow(chart, &opener); });
    QCOMPARE(opened.name, name);
    QVERIFY(opened.modalTopLevel);
    QVERIFY(centredOn(opened, opener));
}

QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
