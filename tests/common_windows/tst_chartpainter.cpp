// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartpainter.h"
#include "qrreader.h"
#include "quantitygrouper.h"

#include <QPainter>
#include <QTest>

#include <cmath>

// Lets Chart values be stored in QTest data columns.
Q_DECLARE_METATYPE(Chart)

class TestChartPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCodeReadsAsItsPayload_data();
    void everyCodeReadsAsItsPayload();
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
    QTest::addRow("modules between device pixels leave no seams") << Chart::WizardCommands << 1.37;
}

void TestChartPainter::everyCodeReadsAsItsPayload()
{
    QFETCH(Chart, chart);
    QFETCH(qreal, scale);
    const ChartPainter chartPainter(chart);
    const QSize size = chartPainter.size();
    // Rounded up so a partly covered last row and column still hold the chart. For example, a
    // width of 401 at 300/96 gives 1253.125, stored as 1254.
    QImage image(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)), QImage::Format_RGB32);
    // Filled before painting because a new QImage holds uninitialised pixels.
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        chartPainter.paint(painter);
    }

    // No offset is passed because the chart is painted at the image's origin.
    const QStringList mismatches = chartMismatches(image, chartPainter, scale);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

void TestChartPainter::quantityCodesAreDravonsQuantityRecords()
{
    // The operator scans a barcode, then the digits of its quantity from the chart, by their captions.
    const QList<ChartCode> codes = chartCodes(Chart::Quantity);
    // Captions in chart order; the next check pins both their texts and that order.
    QStringList captions;
    for (const ChartCode &code : codes)
        captions << code.caption;
    QCOMPARE(captions, QString::fromLatin1("1 2 3 4 5 6 7 8 9 0 .").split(QLatin1Char(' ')));

    QuantityGrouper grouper;
    // Neither the article barcode nor any quantity digit may make addRecord report a result; only
    // finish() yields the joined record.
    QVERIFY(!grouper.addRecord("8001234567890"));
    const QString quantity = QStringLiteral("1234567890.5");
    for (QChar digit : quantity) {
        // Each character is looked up by its caption. The quantity 1234567890.5 uses all eleven
        // captions, with 5 used twice.
        const QByteArray payload = codes.at(captions.indexOf(QString(digit))).payload;
        QVERIFY2(QuantityGrouper::isQuantityRecord(payload), payload.constData());
        QVERIFY(!grouper.addRecord(payload));
    }
    // Expected record: article code, a semicolon, then the quantity as typed, which gives
    // 8001234567890;1234567890.5.
    QCOMPARE(grouper.finish(), std::optional<QByteArray>("8001234567890;" + quantity.toLatin1()));
}

QTEST_MAIN(TestChartPainter)
#include "tst_chartpainter.moc"
