// SPDX-License-Identifier: GPL-3.0-or-later

#include "quantitygrouper.h"

#include <QTest>

// Feeds record streams through QuantityGrouper and compares the "code;quantity" lines it produces.
class TestQuantityGrouper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void grouping_data();
    void grouping();
};

// A code followed by "~4|" and "~2|" is written "123;42", and a code with no such record gets
// ";1". The first record, a four-character "~12|", one starting with a line feed, and an empty
// record are each taken as codes. So the empty record followed by "~3|" writes ";3".
void TestQuantityGrouper::grouping_data()
{
    QTest::addColumn<QByteArrayList>("records");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addRow("quantities join their code")
        << QByteArrayList{"123", "~4|", "~2|", "456"} << QByteArrayList{"123;42", "456;1"};
    QTest::addRow("code without quantity counts one")
        << QByteArrayList{"8001234567890"} << QByteArrayList{"8001234567890;1"};
    QTest::addRow("first record is a code whatever it holds") << QByteArrayList{"~5|"} << QByteArrayList{"~5|;1"};
    QTest::addRow("four characters are a code") << QByteArrayList{"A", "~12|"} << QByteArrayList{"A;1", "~12|;1"};
    QTest::addRow("line feed before the quantity makes a code")
        << QByteArrayList{"A", "\n~4|"} << QByteArrayList{"A;1", "\n~4|;1"};
    QTest::addRow("empty record is a code") << QByteArrayList{"A", "", "~3|"} << QByteArrayList{"A;1", ";3"};
    QTest::addRow("nothing received writes nothing") << QByteArrayList{} << QByteArrayList{};
}

// addRecord returns a line only when a finished group can be written. finish flushes the last
// group, and with no records at all it returns nothing, giving an empty list.
void TestQuantityGrouper::grouping()
{
    QFETCH(QByteArrayList, records);
    QFETCH(QByteArrayList, texts);
    QuantityGrouper grouper;
    QByteArrayList got;
    for (const QByteArray &record : records)
        if (const auto text = grouper.addRecord(record))
            got << *text;
    if (const auto text = grouper.finish())
        got << *text;
    QCOMPARE(got, texts);
}

QTEST_GUILESS_MAIN(TestQuantityGrouper)
#include "tst_quantitygrouper.moc"
