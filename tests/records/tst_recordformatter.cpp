// SPDX-License-Identifier: GPL-3.0-or-later

#include "configtweaks.h"
#include "recordformatter.h"

#include <QTest>

#include <utility>

namespace {

using Tweaks = ConfigTweaks;

// The download program's own separators: no record header, "|" in the other four slots, nothing fixed.
DownloadConfig plainConfig(const Tweaks &tweaks = {})
{
    // Tweaks are given as raw text, as the config file holds them, and each overrides one member
    // of the fallback.
    return tweaked(DownloadConfig::downloadFallback(), tweaks);
}

// Switches the barcode to fixed length with the given length, filler code and alignment letter,
// each in config-file text form.
Tweaks fixedBarcode(const QByteArray &length, const QByteArray &filler, const QByteArray &align)
{
    return {{&DownloadConfig::BarcodeFixedLength, "1"},
            {&DownloadConfig::BarcodeLength, length},
            {&DownloadConfig::BarcodeFiller, filler},
            {&DownloadConfig::BarcodeAlign, align}};
}

// The same four settings for the quantity field.
Tweaks fixedQuantity(const QByteArray &length, const QByteArray &filler, const QByteArray &align)
{
    return {{&DownloadConfig::QuantityFixedLength, "1"},
            {&DownloadConfig::QuantityLength, length},
            {&DownloadConfig::QuantityFiller, filler},
            {&DownloadConfig::QuantityAlign, align}};
}

// QByteArray::fromHex skips characters that are not hex digits, so the spaced byte lists below
// read as plain bytes.
QByteArray hex(const char *bytes)
{
    return QByteArray::fromHex(bytes);
}

using ConfigField = QByteArray DownloadConfig::*;

} // namespace

// Registers the pointer-to-member type so a DownloadConfig field can be a QTest data column.
Q_DECLARE_METATYPE(ConfigField)

class TestRecordFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineForRecord_data();
    void lineForRecord();
    void separatorCodes_data();
    void separatorCodes();
    void normaliseQuantity_data();
    void normaliseQuantity();
    void readLeadingNumber_data();
    void readLeadingNumber();
    void fitToLength_data();
    void fitToLength();
};

// formattable says whether formatRecord yields a line. written is what lineFor returns plus CR LF,
// whether formatted or the raw record when formatting fails.
void TestRecordFormatter::lineForRecord_data()
{
    QTest::addColumn<Tweaks>("tweaks");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("formattable");
    QTest::addColumn<QByteArray>("written"); // the line as it lands in the file, CR LF included

    const Tweaks plain;
    const Tweaks quantityMode{{&DownloadConfig::UseQuantity, "1"}};

    // With the plain separators, "12345;3" becomes barcode, "|", quantity, then the terminator
    // slot "|". A barcode alone gets only the field separator after it.
    QTest::addRow("quantity loses its terminator slot")
        << plain << QByteArray("12345;3") << true << hex("31 32 33 34 35 7C 33 7C 0D 0A");
    QTest::addRow("barcode only ends with field separator, not terminator")
        << plain << QByteArray("12345") << true << hex("31 32 33 34 35 7C 0D 0A");
    QTest::addRow("leading zeros of quantity kept")
        << plain << QByteArray("12345;003") << true << QByteArray("12345|3|\r\n");
    QTest::addRow("text after quantity number kept")
        << plain << QByteArray("12345;12abc") << true << QByteArray("12345|12|\r\n");
    // An empty quantity is written as 0.
    QTest::addRow("empty quantity not read as zero")
        << plain << QByteArray("12345;") << true << QByteArray("12345|0|\r\n");
    // A 12-character block is split into two 6-character halves, each followed by "|".
    QTest::addRow("date-time block not cut in halves")
        << plain << QByteArray("12345;3;010224093015") << true
        << hex("31 32 33 34 35 7C 33 7C 30 31 30 32 32 34 7C 30 39 33 30 31 35 7C 0D 0A");
    // A block shorter than 12 characters is written whole into both slots.
    QTest::addRow("short date-time block not taken whole for both pieces")
        << plain << QByteArray("1;2;ABC") << true << QByteArray("1|2|ABC|ABC|\r\n");
    // A longer block gives its first six and last six characters; the middle "xyz" is dropped.
    QTest::addRow("long date-time block keeps its middle")
        << plain << QByteArray("1;2;AAAAAAxyzBBBBBB") << true << QByteArray("1|2|AAAAAA|BBBBBB|\r\n");
    // Four fields are written as they are, each followed by "|".
    QTest::addRow("date and time fields swapped or split wrongly")
        << plain << QByteArray("12345;3;01/02/24;09:30") << true << QByteArray("12345|3|01/02/24|09:30|\r\n");
    // In quantity mode only barcode and quantity are written. A three-field record still gets two
    // extra empty slots, "12345|3|||".
    QTest::addRow("quantity mode keeps separate date fields")
        << quantityMode << QByteArray("12345;3;01/02/24;09:30") << true << QByteArray("12345|3|\r\n");
    QTest::addRow("quantity mode drops the date block slots")
        << quantityMode << QByteArray("12345;3;010224093015") << true << QByteArray("12345|3|||\r\n");
    // A record with five fields comes back unchanged, semicolons included.
    QTest::addRow("four semicolons still reshaped")
        << plain << QByteArray("a;b;c;d;e") << true << hex("61 3B 62 3B 63 3B 64 3B 65 0D 0A");
    // Codes are decimal byte values: 35 writes '#' before the barcode and 59 writes ';' between
    // the fields. A terminator of NONE writes nothing after the quantity.
    QTest::addRow("separator codes not turned into bytes")
        << Tweaks{{&DownloadConfig::RecordHeaderChar, "35"},
                  {&DownloadConfig::FieldSeparatorChar, "59"},
                  {&DownloadConfig::RecordTerminatorChar, "NONE"}}
        << QByteArray("12345;3") << true << hex("23 31 32 33 34 35 3B 33 0D 0A");
    // For "1;2;3;4" the slots go header, field, field separator, field, record terminator, field,
    // date separator, field, second terminator. With these codes that gives "<1,2;3/4>".
    QTest::addRow("slots written in the wrong places") << Tweaks{{&DownloadConfig::RecordHeaderChar, "60"},
                                                                 {&DownloadConfig::FieldSeparatorChar, "44"},
                                                                 {&DownloadConfig::RecordTerminatorChar, "59"},
                                                                 {&DownloadConfig::DateSeparatorChar, "47"},
                                                                 {&DownloadConfig::RecordTerminator2Char, "62"}}
                                                       << QByteArray("1;2;3;4") << true << QByteArray("<1,2;3/4>\r\n");
    // Bytes above 127 and a leading line feed pass through into the line unchanged.
    QTest::addRow("record bytes above 127 altered")
        << plain << QByteArray("\xff\x80;1") << true << QByteArray("\xff\x80|1|\r\n");
    QTest::addRow("leading line feed dropped from barcode")
        << plain << QByteArray("\n12345;3") << true << QByteArray("\n12345|3|\r\n");

    // Filler 48 is '0'. "L" fills in front and "R" fills behind, and "N" or lower-case "l" also
    // fill behind.
    QTest::addRow("left alignment fills behind")
        << fixedBarcode("8", "48", "L") << QByteArray("12345;3") << true << QByteArray("00012345|3|\r\n");
    QTest::addRow("right alignment fills in front")
        << fixedBarcode("8", "48", "R") << QByteArray("12345;3") << true << QByteArray("12345000|3|\r\n");
    QTest::addRow("no alignment fills in front")
        << fixedBarcode("8", "48", "N") << QByteArray("12345;3") << true << QByteArray("12345000|3|\r\n");
    QTest::addRow("alignment compared ignoring case")
        << fixedBarcode("8", "48", "l") << QByteArray("12345;3") << true << QByteArray("12345000|3|\r\n");
    // A barcode that is too long keeps its first 8 bytes under "L" and its last 8 under "R". Under
    // "N" formatting fails and lineFor writes the raw record.
    QTest::addRow("left alignment keeps the wrong end of a long barcode")
        << fixedBarcode("8", "48", "L") << QByteArray("1234567890;3") << true << QByteArray("12345678|3|\r\n");
    QTest::addRow("right alignment keeps the wrong end of a long barcode")
        << fixedBarcode("8", "48", "R") << QByteArray("1234567890;3") << true << QByteArray("34567890|3|\r\n");
    QTest::addRow("long barcode without alignment cut instead of written raw")
        << fixedBarcode("8", "48", "N") << QByteArray("1234567890;3") << false
        << hex("31 32 33 34 35 36 37 38 39 30 3B 33 0D 0A");
    QTest::addRow("barcode of exactly the length changed")
        << fixedBarcode("5", "48", "N") << QByteArray("12345;3") << true << QByteArray("12345|3|\r\n");
    // An empty record becomes a barcode made only of filler, "0000".
    QTest::addRow("empty barcode not filled")
        << fixedBarcode("4", "48", "R") << QByteArray() << true << QByteArray("0000|\r\n");
    // Filler code 0 and filler NONE both write NUL bytes; with "L" they go in front.
    QTest::addRow("filler code 0 not a NUL byte")
        << fixedBarcode("7", "0", "R") << QByteArray("12345;3") << true << hex("31 32 33 34 35 00 00 7C 33 7C 0D 0A");
    QTest::addRow("filler NONE not a NUL byte") << fixedBarcode("7", "NONE", "L") << QByteArray("12345;3") << true
                                                << hex("00 00 31 32 33 34 35 7C 33 7C 0D 0A");
    // Filler code 256 makes formatting fail, so the raw record is written.
    QTest::addRow("filler code above 255 wraps instead of refusing")
        << fixedBarcode("8", "256", "L") << QByteArray("12345;3") << false << QByteArray("12345;3\r\n");
    // The flag "1 " with a trailing blank does not switch fixed length on; the barcode stays
    // "12345".
    QTest::addRow("fixed-length flag compared loosely") << Tweaks{{&DownloadConfig::BarcodeFixedLength, "1 "},
                                                                  {&DownloadConfig::BarcodeLength, "8"},
                                                                  {&DownloadConfig::BarcodeFiller, "48"},
                                                                  {&DownloadConfig::BarcodeAlign, "L"}}
                                                        << QByteArray("12345;3") << true << QByteArray("12345|3|\r\n");

    // Filler 32 is a space: "L" gives "   3" and "R" gives "3   ".
    QTest::addRow("quantity left alignment fills behind")
        << fixedQuantity("4", "32", "L") << QByteArray("12345;3") << true << QByteArray("12345|   3|\r\n");
    QTest::addRow("quantity right alignment fills in front")
        << fixedQuantity("4", "32", "R") << QByteArray("12345;3") << true << QByteArray("12345|3   |\r\n");
    // The result "   3" equals normalising "0003x" to "3" and then filling it to 4.
    QTest::addRow("quantity fitted before normalising")
        << fixedQuantity("4", "32", "L") << QByteArray("12345;0003x") << true << QByteArray("12345|   3|\r\n");
    // A long quantity keeps its last four digits under "R". Under "N" formatting fails and the raw
    // record is written.
    QTest::addRow("long quantity cut from the wrong end")
        << fixedQuantity("4", "32", "R") << QByteArray("12345;123456") << true << QByteArray("12345|3456|\r\n");
    QTest::addRow("long quantity without alignment not refused")
        << fixedQuantity("4", "32", "N") << QByteArray("12345;123456") << false << QByteArray("12345;123456\r\n");
    // Quantity settings, even an out-of-range filler code of 300, leave a record without a
    // quantity untouched.
    QTest::addRow("quantity settings applied to a record without quantity")
        << fixedQuantity("4", "300", "L") << QByteArray("12345") << true << QByteArray("12345|\r\n");
}

// Every row's config must give a formatter. Then the success of formatRecord and the bytes lineFor
// returns are both checked.
void TestRecordFormatter::lineForRecord()
{
    QFETCH(Tweaks, tweaks);
    QFETCH(QByteArray, record);
    QFETCH(bool, formattable);
    QFETCH(QByteArray, written);

    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(plainConfig(tweaks));
    QVERIFY(formatter);
    QCOMPARE(formatter->formatRecord(record).has_value(), formattable);
    QCOMPARE(formatter->lineFor(record) + "\r\n", written);
}

// Codes outside 0..255 in any of the five slots refuse the config. Codes 0 and 255 write the bytes
// 00 and FF, and upper-case NONE writes no header. Lower-case "none" writes byte 00. " 6 5" and
// "65.9" both read as 65, 'A', so blanks inside are skipped and the fraction dropped.
void TestRecordFormatter::separatorCodes_data()
{
    QTest::addColumn<ConfigField>("field");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("line"); // for the record "1;2;3;4"

    const auto header = &DownloadConfig::RecordHeaderChar;
    QTest::addRow("code 300 accepted") << header << QByteArray("300") << false << QByteArray();
    QTest::addRow("code 256 accepted") << header << QByteArray("256") << false << QByteArray();
    QTest::addRow("negative code accepted") << header << QByteArray("-1") << false << QByteArray();
    QTest::addRow("field separator not checked")
        << &DownloadConfig::FieldSeparatorChar << QByteArray("300") << false << QByteArray();
    QTest::addRow("record terminator not checked")
        << &DownloadConfig::RecordTerminatorChar << QByteArray("300") << false << QByteArray();
    QTest::addRow("date separator not checked")
        << &DownloadConfig::DateSeparatorChar << QByteArray("300") << false << QByteArray();
    QTest::addRow("second terminator not checked")
        << &DownloadConfig::RecordTerminator2Char << QByteArray("300") << false << QByteArray();
    QTest::addRow("code 0 refused or dropped")
        << header << QByteArray("0") << true << hex("00 31 7C 32 7C 33 7C 34 7C");
    QTest::addRow("code 255 refused") << header << QByteArray("255") << true << hex("FF 31 7C 32 7C 33 7C 34 7C");
    QTest::addRow("NONE writes a byte") << header << QByteArray("NONE") << true << QByteArray("1|2|3|4|");
    QTest::addRow("lower-case none taken as NONE")
        << header << QByteArray("none") << true << hex("00 31 7C 32 7C 33 7C 34 7C");
    QTest::addRow("blanks inside a code not ignored")
        << header << QByteArray(" 6 5") << true << QByteArray("A1|2|3|4|");
    QTest::addRow("fraction of a code not dropped") << header << QByteArray("65.9") << true << QByteArray("A1|2|3|4|");
}

// Each row sets a single field; the line for "1;2;3;4" is checked only when the config was
// accepted.
void TestRecordFormatter::separatorCodes()
{
    QFETCH(ConfigField, field);
    QFETCH(QByteArray, code);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, line);

    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(plainConfig({{field, code}}));
    QCOMPARE(formatter.has_value(), accepted);
    if (formatter)
        QCOMPARE(formatter->lineFor("1;2;3;4"), line);
}

// Leading zeros, a "+" and any trailing text are dropped, and whitespace anywhere is skipped.
// Anything without a digit gives "0", and a second sign ends the number. Long digit strings are
// kept exactly. Fractions lose trailing zeros and a bare point, and gain a leading 0. Reading
// stops at a second point, so "1.2.3" gives "1.2".
void TestRecordFormatter::normaliseQuantity_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("quantity");

    QTest::addRow("plain digit changed") << QByteArray("3") << QByteArray("3");
    QTest::addRow("leading zeros kept") << QByteArray("003") << QByteArray("3");
    QTest::addRow("trailing text kept") << QByteArray("12abc") << QByteArray("12");
    QTest::addRow("minus sign lost") << QByteArray("-2") << QByteArray("-2");
    QTest::addRow("plus sign kept") << QByteArray("+7") << QByteArray("7");
    QTest::addRow("empty source not zero") << QByteArray() << QByteArray("0");
    QTest::addRow("no number not zero") << QByteArray("abc") << QByteArray("0");
    QTest::addRow("lone sign not zero") << QByteArray("-") << QByteArray("0");
    QTest::addRow("negative zero keeps its sign") << QByteArray("-00") << QByteArray("0");
    QTest::addRow("blanks inside the number stop it") << QByteArray(" 1\t2\n3 ") << QByteArray("123");
    QTest::addRow("second sign read") << QByteArray("--3") << QByteArray("0");
    QTest::addRow("sign after digits read") << QByteArray("3-4") << QByteArray("3");
    QTest::addRow("fifteen digits rounded") << QByteArray("999999999999999") << QByteArray("999999999999999");
    QTest::addRow("long number mangled") << QByteArray("12345678901234567890") << QByteArray("12345678901234567890");
    QTest::addRow("fraction zeros kept") << QByteArray("003.50") << QByteArray("3.5");
    QTest::addRow("bare fraction without leading zero") << QByteArray(".5") << QByteArray("0.5");
    QTest::addRow("bare point kept") << QByteArray("2.") << QByteArray("2");
    QTest::addRow("zero fraction not zero") << QByteArray("-0.000") << QByteArray("0");
    QTest::addRow("second point read") << QByteArray("1.2.3") << QByteArray("1.2");
}

void TestRecordFormatter::normaliseQuantity()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, quantity);
    // The leading :: picks the free function, which this test slot's own name would otherwise
    // hide.
    QCOMPARE(::normaliseQuantity(source), quantity);
}

// Each row gives the number read and whether the text holds one at all. "1e3" reads as 1, so
// exponents are not read. "V2.10" holds none because it starts with a letter.
void TestRecordFormatter::readLeadingNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("holdsNumber");

    QTest::addRow("code misread") << QByteArray("124") << 124.0 << true;
    QTest::addRow("word not zero") << QByteArray("NONE") << 0.0 << false;
    QTest::addRow("VARIABLE not zero") << QByteArray("VARIABLE") << 0.0 << false;
    QTest::addRow("blanks stop the number") << QByteArray(" 4 8\n") << 48.0 << true;
    QTest::addRow("fraction or sign lost") << QByteArray("-2.5kg") << -2.5 << true;
    QTest::addRow("exponent read") << QByteArray("1e3") << 1.0 << true;
    QTest::addRow("fifteen digits inexact") << QByteArray("123456789012345") << 123456789012345.0 << true;
    // A real 0 must stay apart from a text that only reads as 0.
    QTest::addRow("zero taken for no number") << QByteArray(" 0 ") << 0.0 << true;
    QTest::addRow("fraction alone taken for no number") << QByteArray(".5") << 0.5 << true;
    QTest::addRow("empty text taken for a number") << QByteArray() << 0.0 << false;
    QTest::addRow("sign alone taken for a number") << QByteArray("-") << 0.0 << false;
    QTest::addRow("point alone taken for a number") << QByteArray(".") << 0.0 << false;
    QTest::addRow("version text taken for a number") << QByteArray("V2.10") << 0.0 << false;
}

void TestRecordFormatter::readLeadingNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(double, number);
    QFETCH(bool, holdsNumber);
    // Both are checked so that a real 0, as in " 0 ", stays apart from "NONE" or an empty text,
    // which also read as 0.
    QCOMPARE(::readLeadingNumber(text), number);
    QCOMPARE(::holdsLeadingNumber(text), holdsNumber);
}

// Filler 42 is '*', so an empty value fills to "***". Length 0 gives an empty value. A negative
// length, a negative fill code that is needed, or fill code 999 even at exact length give no
// result.
void TestRecordFormatter::fitToLength_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("fillCode");
    QTest::addColumn<char>("align");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QByteArray>("fitted");

    QTest::addRow("exact length changed") << QByteArray("abc") << 3 << 48 << 'N' << true << QByteArray("abc");
    QTest::addRow("empty value not filled") << QByteArray() << 3 << 42 << 'L' << true << QByteArray("***");
    QTest::addRow("zero length keeps value") << QByteArray("abc") << 0 << 48 << 'R' << true << QByteArray();
    QTest::addRow("negative length fills or cuts") << QByteArray("abc") << -1 << 48 << 'L' << false << QByteArray();
    QTest::addRow("negative fill code wraps") << QByteArray("a") << 3 << -1 << 'L' << false << QByteArray();
    QTest::addRow("fill code checked only when filling")
        << QByteArray("abc") << 3 << 999 << 'R' << false << QByteArray();
}

void TestRecordFormatter::fitToLength()
{
    QFETCH(QByteArray, value);
    QFETCH(int, length);
    QFETCH(int, fillCode);
    QFETCH(char, align);
    QFETCH(bool, fits);
    QFETCH(QByteArray, fitted);
    // The :: again reaches the free function past the slot of the same name.
    const std::optional<QByteArray> result = ::fitToLength(value, length, fillCode, align);
    QCOMPARE(result.has_value(), fits);
    if (result)
        QCOMPARE(*result, fitted);
}

// A guiless main is enough because only byte formatting is tested and no widget is created.
QTEST_GUILESS_MAIN(TestRecordFormatter)
#include "tst_recordformatter.moc"
