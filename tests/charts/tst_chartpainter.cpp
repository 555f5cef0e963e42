// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartmessages.h"
#include "chartpainter.h"
#include "chartreader.h"
#include "quantitygrouper.h"
#include "settingfiles.h"

#include <QPainter>
#include <QTest>

#include <cmath>

// Lets Chart and Symbology be data-table columns fetched with QFETCH.
Q_DECLARE_METATYPE(Chart)
Q_DECLARE_METATYPE(Symbology)

namespace {

QImage drawn(const ChartPainter &chart, qreal scale)
{
    const QSize size = chart.size();
    // Rounds up so a fractional scale keeps the last row and column: a 500-pixel-wide chart at 300
    // / 96 = 3.125 gives 1562.5, so 1563.
    QImage image(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)), QImage::Format_RGB32);
    // Grey rather than white, so every light area a code needs has to come from the chart's own
    // painting.
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.scale(scale, scale);
    chart.paint(painter);
    return image;
}

} // namespace

class TestChartPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCodeReadsAsItsPayload_data();
    void everyCodeReadsAsItsPayload();
    void everySymbologyReadsOnScreenAndPaper_data();
    void everySymbologyReadsOnScreenAndPaper();
    void unsetCodeIsAMarkedEmptyCell();
    void quantityCodesAreDravonsQuantityRecords();
};

void TestChartPainter::everyCodeReadsAsItsPayload_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<qreal>("scale"); // device pixels per screen pixel: a printer at 300 dpi is 300 / 96

    QTest::addRow("wizard command chart on the screen") << Chart::WizardCommands << 1.0;
    QTest::addRow("quantity chart on the screen") << Chart::Quantity << 1.0;
    QTest::addRow("manager command chart on the screen") << Chart::ManagerCommands << 1.0;
    QTest::addRow("quantity chart on a 300 dpi page") << Chart::Quantity << 300 / 96.0;
    QTest::addRow("manager chart on a 600 dpi page") << Chart::ManagerCommands << 600 / 96.0;
    // At 1.37 device pixels per screen pixel, module edges fall inside device pixels instead of on
    // their borders.
    QTest::addRow("modules between device pixels leave no seams") << Chart::WizardCommands << 1.37;
}

void TestChartPainter::everyCodeReadsAsItsPayload()
{
    QFETCH(Chart, chart);
    QFETCH(qreal, scale);
    // Must outlive load(): only while it lives do the XDG variables point at its folders.
    const SettingFiles files;
    // Sets every command code as a QR code in the user's file, so the loop below can require each
    // cell to be set.
    QVERIFY(files.write(SettingFiles::User, everyCommandCode(QStringLiteral("qr"))));
    const ChartPainter chartPainter(chart, files.load());
    for (const ChartCode &code : chartPainter.codes())
        QVERIFY2(code.isSet(), qPrintable(code.caption));

    // The chart is drawn at the image's origin, so the default zero offset lines the cells up.
    const QStringList mismatches = chartMismatches(drawn(chartPainter, scale), chartPainter, scale);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

void TestChartPainter::everySymbologyReadsOnScreenAndPaper_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<qreal>("scale");

    const struct
    {
        const char *name;
        qreal scale;
    } resolutions[] = {{"on the screen", 1.0}, {"on a 300 dpi page", 300 / 96.0}, {"on a 600 dpi page", 600 / 96.0}};
    // One row per symbology and resolution on the wizard chart, named like "qr on the screen".
    for (Symbology symbology : allSymbologies()) {
        for (const auto &resolution : resolutions) {
            const QByteArray name = symbologyKey(symbology).toLatin1();
            QTest::addRow("%s %s", name.constData(), resolution.name)
                << Chart::WizardCommands << symbologyKey(symbology) << resolution.scale;
        }
    }
    // Two more rows at the fractional scale, for the manager chart in a linear and a stacked
    // symbology.
    QTest::addRow("code128 between device pixels") << Chart::ManagerCommands << "code128" << 1.37;
    QTest::addRow("pdf417 between device pixels") << Chart::ManagerCommands << "pdf417" << 1.37;
}

void TestChartPainter::everySymbologyReadsOnScreenAndPaper()
{
    QFETCH(Chart, chart);
    QFETCH(QString, symbology);
    QFETCH(qreal, scale);
    const SettingFiles files;
    QVERIFY(files.write(SettingFiles::User, everyCommandCode(symbology)));
    const SettingCodes settings = files.load();
    // A file the loader complains about would leave codes unset, and the failure would then
    // wrongly point at drawing.
    QVERIFY(settings.problems().isEmpty());
    const ChartPainter chartPainter(chart, settings);
    for (const ChartCode &code : chartPainter.codes()) {
        QVERIFY2(code.isSet(), qPrintable(code.caption));
        QCOMPARE(code.symbology, *symbologyFromKey(symbology));
    }

    const QStringList mismatches = chartMismatches(drawn(chartPainter, scale), chartPainter, scale);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

void TestChartPainter::unsetCodeIsAMarkedEmptyCell()
{
    // Bluetooth SPP is set, the others not: they show no code at all, but a red frame with words in it.
    const SettingFiles files;
    // Only bluetooth-spp is set here, written without a symbology word.
    QVERIFY(files.write(SettingFiles::User, "bluetooth-spp = %%BTSPP\n"));
    const ChartPainter chartPainter(Chart::WizardCommands, files.load());
    const QImage image = drawn(chartPainter, 1);
    // Also proves that no unset cell reads as a code.
    const QStringList mismatches = chartMismatches(image, chartPainter, 1);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));

    for (int i = 0; i < chartPainter.codes().size(); ++i) {
        const ChartCode &code = chartPainter.codes().at(i);
        const QRect cell = chartPainter.codeRect(i);
        int red = 0, dark = 0;
        // At scale 1, cell coordinates are image pixels, so each pixel of the cell is counted
        // directly.
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                red += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
                dark += pixel.red() < 80 && pixel.green() < 80 && pixel.blue() < 80;
            }
        }
        if (code.isSet()) {
            QCOMPARE(red, 0);
        } else {
            // A 100-pixel-wide cell needs more than 100 strongly red pixels, more than one red row
            // would give.
            QVERIFY2(red > cell.width(), qPrintable(code.caption)); // the frame and "NOT SET"
            QVERIFY2(dark > 0, qPrintable(code.caption));           // where to set it
        }
    }
}

void TestChartPainter::quantityCodesAreDravonsQuantityRecords()
{
    // The operator scans a barcode, then the digits of its quantity from the chart, by their captions.
    const QList<ChartCode> codes = chartCodes(Chart::Quantity, SettingCodes());
    QStringList captions;
    for (const ChartCode &code : codes)
        captions << code.caption;
    QCOMPARE(captions, QString::fromLatin1("1 2 3 4 5 6 7 8 9 0 .").split(QLatin1Char(' ')));

    QuantityGrouper grouper;
    // A barcode record starts a group and completes nothing yet.
    QVERIFY(!grouper.addRecord("8001234567890"));
    const QString quantity = QStringLiteral("1234567890.5");
    // "1234567890.5" uses every digit and the point, with 5 twice, each looked up by its caption.
    for (QChar digit : quantity) {
        const QByteArray payload = codes.at(captions.indexOf(QString(digit))).payload;
        QVERIFY2(QuantityGrouper::isQuantityRecord(payload), payload.constData());
        QVERIFY(!grouper.addRecord(payload));
    }
    // finish() yields the barcode and the quantity's characters joined by a semicolon.
    QCOMPARE(grouper.finish(), std::optional<QByteArray>("8001234567890;" + quantity.toLatin1()));
}

QTEST_MAIN(TestChartPainter)
#include "tst_chartpainter.moc"
