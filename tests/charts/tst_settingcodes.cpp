// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartcodes.h"
#include "chartmessages.h"
#include "chartsymbol.h"
#include "settingcodes.h"
#include "settingfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

// Registers Symbology with Qt's meta-type system so it can be stored in a QTest data column and
// read back with QFETCH.
Q_DECLARE_METATYPE(Symbology)

namespace {

// A problem as a row expects it.
QStringList described(const QList<SettingCodeProblem> &problems, const QString &file)
{
    QStringList lines;
    for (const SettingCodeProblem &problem : problems) {
        // The path is dropped only when it equals file, so rows about the user file stay short; a
        // problem reported against any other path, such as a site file, keeps that path and a
        // space in front of it.
        const QString where = problem.file == file ? QString() : problem.file + QLatin1Char(' ');
        lines << QStringLiteral("%1line %2: %3").arg(where).arg(problem.line).arg(problem.reason);
    }
    return lines;
}

QString line(int number, const QString &reason)
{
    return QStringLiteral("line %1: %2").arg(number).arg(reason);
}

// Expected reason for an unrecognised code name, with %1 filled by the name as written; the list
// after it spells out the six accepted codes in this order, so a change to the set or order of
// codes must change this string too.
const QString UnknownCode = QStringLiteral(
    "unknown code \"%1\"; the codes are factory-default, default, bluetooth-spp, pairing, real-time, inventory");

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table of
// rows, and the slot with the same name minus that suffix runs once per row.
class TestSettingCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsALine_data();
    void readsALine();
    void symbolCarriesPayload_data();
    void symbolCarriesPayload();
    void asciiSymbolIsTheSameWithEveryZxing_data();
    void asciiSymbolIsTheSameWithEveryZxing();
    void userEntryWinsPerCode();
    void missingFilesLeaveEveryCodeUnset();
    void standardFilesFollowXdg();
    void somethingElseThanAFileIsNamed_data();
    void somethingElseThanAFileIsNamed();
    void commandCodesAreTheChartsCodes();
    void exampleFileReads();
};

void TestSettingCodes::readsALine_data()
{
    // Each row writes content to the user file, loads the files and checks the one code named by
    // key; payload, symbology and problems are what that code and the problem list must then be.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("payload"); // empty: the code stays unset
    QTest::addColumn<Symbology>("symbology");
    QTest::addColumn<QStringList>("problems");

    // S is the symbology expected when a row names none; rows where the code stays unset pass it
    // as well, since readsALine compares symbology only when a code is found.
    const auto S = Symbology::QrCode;
    QTest::addRow("QR Code when no symbology is named")
        << QByteArray("bluetooth-spp = $BT01\n") << "bluetooth-spp" << QByteArray("$BT01") << S << QStringList{};
    // The row's C escapes leave backslash sequences in the file itself; the parser must turn \x1b
    // into byte 0x1B, \r \n \t into CR, LF and tab, and a doubled backslash into one.
    QTest::addRow("escapes give control bytes and the backslash")
        << QByteArray("pairing = \\x1b%P\\r\\n\\t\\\\end\n") << "pairing" << QByteArray("\x1b%P\r\n\t\\end") << S
        << QStringList{};
    // The expected QByteArray is built with an explicit length of 3, because the one-argument
    // constructor would stop at the zero byte and give only "A".
    QTest::addRow("\\x00 gives a zero byte")
        << QByteArray("default = A\\x00B") << "default" << QByteArray("A\0B", 3) << S << QStringList{};
    // Leading blanks, the tab before '=' and the blanks and tab after the payload are dropped,
    // while the two spaces between a and b stay, giving the four bytes "a  b".
    QTest::addRow("blanks around the payload are layout, those inside are kept")
        << QByteArray("  real-time\t=   a  b \t \n") << "real-time" << QByteArray("a  b") << S << QStringList{};
    QTest::addRow("\\x20 keeps a blank at the ends")
        << QByteArray("inventory = \\x20a\\x20") << "inventory" << QByteArray(" a ") << S << QStringList{};
    // The comment line and the entry both end in CR LF; the CR must go with the line end rather
    // than stay at the end of INV.
    QTest::addRow("CR LF line ends are not part of the payload")
        << QByteArray("# made on Windows\r\ninventory = INV\r\n") << "inventory" << QByteArray("INV") << S
        << QStringList{};
    // Only the first '=' splits name from payload, and '#' starts a comment only at the start of a
    // line, so everything after "= " is kept, including a second '=' and '#'.
    QTest::addRow("a # or = inside the payload is payload")
        << QByteArray("default = #1=2 # not a comment\n") << "default" << QByteArray("#1=2 # not a comment") << S
        << QStringList{};
    QTest::addRow("bytes beyond ASCII are taken as they are")
        << QByteArray("default = caf\xc3\xa9") << "default" << QByteArray("caf\xc3\xa9") << S << QStringList{};
    // A '#' after leading blanks still marks a comment, and whitespace-only lines are skipped
    // without a problem, so no code is set and the list stays empty.
    QTest::addRow("comments and blank lines set nothing") << QByteArray("# bluetooth-spp = X\n\n   \n\t# pairing = Y\n")
                                                          << "bluetooth-spp" << QByteArray() << S << QStringList{};
    // Both the code name and the symbology name match regardless of case; a symbology written
    // between the code and '=' replaces the QR Code default.
    QTest::addRow("names in any case") << QByteArray("Bluetooth-SPP Code128 = BT") << "bluetooth-spp"
                                       << QByteArray("BT") << Symbology::Code128 << QStringList{};
    QTest::addRow("Data Matrix") << QByteArray("pairing datamatrix = P\\r") << "pairing" << QByteArray("P\r")
                                 << Symbology::DataMatrix << QStringList{};
    QTest::addRow("PDF417") << QByteArray("pairing pdf417 = P\\x1b") << "pairing" << QByteArray("P\x1b")
                            << Symbology::Pdf417 << QStringList{};

    // Malformed lines: passed over, named with their number and why; the line after still counts.
    QTest::addRow("no equals sign") << QByteArray("pairing PAIR\npairing = P") << "pairing" << QByteArray("P") << S
                                    << QStringList{line(1, ChartMessages::NoEquals)};
    QTest::addRow("no name") << QByteArray(" = P") << "pairing" << QByteArray() << S
                             << QStringList{line(1, ChartMessages::NoName)};
    QTest::addRow("unknown code") << QByteArray("\nbluetooth = BT") << "bluetooth-spp" << QByteArray() << S
                                  << QStringList{line(2, UnknownCode.arg(QStringLiteral("bluetooth")))};
    // A line named 1 gets the same unknown-code problem as any other name, since 1 is not among
    // the accepted codes.
    QTest::addRow("the quantity codes are built in, not set here")
        << QByteArray("1 = ~1|") << "bluetooth-spp" << QByteArray() << S
        << QStringList{line(1, UnknownCode.arg(QStringLiteral("1")))};
    // A second word that is not a known symbology makes the whole line malformed, so pairing stays
    // unset instead of falling back to QR Code.
    QTest::addRow("unknown symbology is malformed, not taken as QR Code")
        << QByteArray("pairing aztec = P") << "pairing" << QByteArray() << S
        << QStringList{
               line(1, QStringLiteral("unknown symbology \"aztec\"; the symbologies are qr, code128, datamatrix, "
                                      "pdf417"))};
    // At most two words may precede '=', the code and the symbology; "qr code" counts as two words
    // after pairing, not as one symbology name.
    QTest::addRow("three words before the equals sign")
        << QByteArray("pairing qr code = P") << "pairing" << QByteArray() << S
        << QStringList{line(1, ChartMessages::TooManyWords)};
    // Blanks alone after '=' leave nothing once trimmed, and that is refused, so an empty value
    // never sets a code.
    QTest::addRow("empty payload") << QByteArray("pairing =   \n") << "pairing" << QByteArray() << S
                                   << QStringList{line(1, ChartMessages::EmptyPayload)};
    // The reason quotes the escape as written, backslash and letter.
    QTest::addRow("unknown escape") << QByteArray("pairing = a\\qb") << "pairing" << QByteArray() << S
                                    << QStringList{line(1, ChartMessages::unknownEscape(QStringLiteral("\\q")))};
    // \x with a single hex digit before the end of the line is refused instead of being read as
    // byte 0x04.
    QTest::addRow("\\x with one digit") << QByteArray("pairing = a\\x4") << "pairing" << QByteArray() << S
                                        << QStringList{line(1, ChartMessages::BadHexEscape)};
    // A backslash as the last byte has nothing to escape and is refused with a reason of its own.
    QTest::addRow("a lone backslash at the end") << QByteArray("pairing = a\\") << "pairing" << QByteArray() << S
                                                 << QStringList{line(1, ChartMessages::TrailingBackslash)};
    // The same UTF-8 bytes that QR Code takes in an earlier row are refused here, so whether a
    // line is accepted depends on the symbology it names.
    QTest::addRow("Code 128 cannot carry bytes beyond ASCII")
        << QByteArray("pairing code128 = caf\xc3\xa9") << "pairing" << QByteArray() << S
        << QStringList{line(1, ChartMessages::cannotCarry(QStringLiteral("Code 128")))};
    // Even one byte above 0x7F, such as 0xF1, makes Code 128 refuse the line, in line with the
    // 0xF4 and 0x80 rows of symbolCarriesPayload.
    QTest::addRow("Code 128 would read 0xF1 back as a function code")
        << QByteArray("pairing code128 = a\\xf1b") << "pairing" << QByteArray() << S
        << QStringList{line(1, ChartMessages::cannotCarry(QStringLiteral("Code 128")))};
    // 6000 bytes of letters are more than QR Code holds, so the line is refused; the same payload
    // is used for the two other matrix symbologies below.
    QTest::addRow("too long for QR Code")
        << QByteArray("pairing = ") + QByteArray(3000, 'A') + QByteArray(3000, 'a') << "pairing" << QByteArray() << S
        << QStringList{line(1, ChartMessages::cannotCarry(QStringLiteral("QR Code")))};
    // The symbologies' names as a reader of the refusal sees them.
    const QString tooLong = QStringLiteral("%1 cannot carry this payload: too long, or a byte it has no code for");
    // The reason is spelled out here rather than built with cannotCarry, so the wording and the
    // display names "Data Matrix" and "PDF417" are both pinned.
    QTest::addRow("too long for Data Matrix")
        << QByteArray("pairing datamatrix = ") + QByteArray(3000, 'A') + QByteArray(3000, 'a') << "pairing"
        << QByteArray() << S << QStringList{line(1, tooLong.arg(QStringLiteral("Data Matrix")))};
    QTest::addRow("too long for PDF417") << QByteArray("pairing pdf417 = ") + QByteArray(3000, 'A') +
                                                QByteArray(3000, 'a')
                                         << "pairing" << QByteArray() << S
                                         << QStringList{line(1, tooLong.arg(QStringLiteral("PDF417")))};
    QTest::addRow("a second line for a code in one file: the first stays")
        << QByteArray("pairing = FIRST\n# again\npairing = SECOND") << "pairing" << QByteArray("FIRST") << S
        << QStringList{line(3, ChartMessages::setTwice(1))};
}

void TestSettingCodes::readsALine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QByteArray, payload);
    QFETCH(Symbology, symbology);
    QFETCH(QStringList, problems);
    const SettingFiles files;
    // Only the user file is written; problems are described relative to its path, so rows list
    // them without a path.
    QVERIFY(files.write(SettingFiles::User, content));

    // load() reads the user file together with the site files and gathers every problem found in
    // them.
    const SettingCodes codes = files.load();
    // Problems are compared as a whole list in order, so a row with an extra or missing problem
    // fails here.
    QCOMPARE(described(codes.problems(), files.path(SettingFiles::User)), problems);
    const std::optional<SettingCode> code = codes.code(key);
    // An empty expected payload means the code must be absent; since an empty payload is refused,
    // a code that is set never has one.
    QCOMPARE(code.has_value(), !payload.isEmpty());
    if (code) {
        QCOMPARE(code->payload, payload);
        QCOMPARE(code->symbology, symbology);
        // Each code records the file it came from, which here must be the user file.
        QCOMPARE(code->file, files.path(SettingFiles::User));
    }
}

void TestSettingCodes::symbolCarriesPayload_data()
{
    QTest::addColumn<Symbology>("symbology");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("carried");

    QByteArray ascii; // every byte Code 128 has a code for
    for (int byte = 0; byte < 128; ++byte)
        ascii.append(char(byte));
    // All 256 byte values, to show that the matrix symbologies accept any byte.
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte.append(char(byte));
    // Two rows per symbology: an empty payload gives no symbol, and control bytes including a zero
    // byte give one; the length 7 keeps the byte after the zero.
    for (Symbology symbology : allSymbologies()) {
        const QByteArray name = symbologyKey(symbology).toLatin1();
        QTest::addRow("%s: nothing is no code", name.constData()) << symbology << QByteArray() << false;
        QTest::addRow("%s: control bytes", name.constData()) << symbology << QByteArray("\x1b%\r\n\t\x00|", 7) << true;
    }
    QTest::addRow("qr: every byte") << Symbology::QrCode << everyByte << true;
    QTest::addRow("datamatrix: every byte") << Symbology::DataMatrix << everyByte << true;
    QTest::addRow("pdf417: every byte") << Symbology::Pdf417 << everyByte << true;
    // Code 128 holds at most 80 characters: bytes 0 to 79 fit, bytes 80 to 127 fit in a second
    // row, and 81 characters are refused.
    QTest::addRow("code128: ASCII up to its 80 characters") << Symbology::Code128 << ascii.left(80) << true;
    QTest::addRow("code128: the rest of ASCII") << Symbology::Code128 << ascii.mid(80) << true;
    QTest::addRow("code128: 81 characters are too many") << Symbology::Code128 << QByteArray(81, 'A') << false;
    // 0xF4 and 0x80 are refused even alone, so for Code 128 the byte value matters as well as the
    // length.
    QTest::addRow("code128: 0xF4 is FNC4") << Symbology::Code128 << QByteArray("\xf4") << false;
    QTest::addRow("code128: 0x80") << Symbology::Code128 << QByteArray("\x80") << false;
    // Bytes of 0x80 are used to pass each matrix symbology's limit: 3000 for QR Code, 1600 for
    // Data Matrix and 1200 for PDF417.
    QTest::addRow("qr: larger than version 40") << Symbology::QrCode << QByteArray(3000, '\x80') << false;
    QTest::addRow("datamatrix: larger than its largest size")
        << Symbology::DataMatrix << QByteArray(1600, '\x80') << false;
    QTest::addRow("pdf417: larger than its largest size") << Symbology::Pdf417 << QByteArray(1200, '\x80') << false;
}

void TestSettingCodes::symbolCarriesPayload()
{
    QFETCH(Symbology, symbology);
    QFETCH(QByteArray, payload);
    QFETCH(bool, carried);
    // encode gives no symbol when the symbology cannot hold the payload, so has_value must match
    // carried.
    const std::optional<ChartSymbol> symbol = ChartSymbol::encode(payload, symbology);
    QCOMPARE(symbol.has_value(), carried);
    if (symbol) {
        QCOMPARE(symbol->symbology(), symbology);
        // Only Code 128 is drawn as a linear symbol; every other symbology gives a matrix.
        QCOMPARE(symbol->isLinear(), symbology == Symbology::Code128);
    }
}

void TestSettingCodes::asciiSymbolIsTheSameWithEveryZxing_data()
{
    QTest::addColumn<Symbology>("symbology");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("modules"); // SHA-1 of "width x height" and the modules row by row, as 0 and 1

    // Taken with ZXing-C++ 1.4 (Debian 12); 2.3 (Debian 13) must draw the very same modules, or a chart printed on
    // one release would differ from the same chart printed on the other.
    const QByteArray command("\x1b%P\r\n\t\x00|", 9);
    // Each row pairs a payload with the SHA-1 of its drawn modules; a change in any module, the
    // width or the height changes the hash.
    QTest::addRow("qr: command bytes") << Symbology::QrCode << command
                                       << QByteArray("a509ef7baeb0c06aa6e05d9313fe4f049937f971");
    QTest::addRow("qr: a setting word") << Symbology::QrCode << QByteArray("$BT01")
                                        << QByteArray("8f70dbc3903708df309b8fa27cb7a5f2d16dcd94");
    QTest::addRow("datamatrix: command bytes")
        << Symbology::DataMatrix << command << QByteArray("ff7c08cff0e0698f15cc86b97e8315de52720d5c");
    QTest::addRow("pdf417: command bytes")
        << Symbology::Pdf417 << command << QByteArray("c719a590610f167309bac28b6fa136eca11c5a10");
    QTest::addRow("code128: a setting word")
        << Symbology::Code128 << QByteArray("$BT01") << QByteArray("e9f5cec4f2bc7c5ccb9ee5dc2189773f18de5911");
}

void TestSettingCodes::asciiSymbolIsTheSameWithEveryZxing()
{
    QFETCH(Symbology, symbology);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, modules);
    const std::optional<ChartSymbol> symbol = ChartSymbol::encode(payload, symbology);
    QVERIFY(symbol);
    // The hashed text starts with the size as "WxH:", so the same module bits in a different shape
    // still give a different hash.
    QByteArray drawn = QByteArray::number(symbol->width()) + 'x' + QByteArray::number(symbol->height()) + ':';
    // Rows are walked top to bottom and each row left to right, writing '1' for a dark module and
    // '0' for a light one.
    for (int y = 0; y < symbol->height(); ++y) {
        for (int x = 0; x < symbol->width(); ++x)
            drawn += symbol->isDark(x, y) ? '1' : '0';
    }
    // toHex gives lower-case hex digits, which is how the expected values are written.
    QCOMPARE(QCryptographicHash::hash(drawn, QCryptographicHash::Sha1).toHex(), modules);
}

void TestSettingCodes::userEntryWinsPerCode()
{
    const SettingFiles files;
    // The site file sets four codes, the second site file two and the user file three, one of them
    // malformed.
    QVERIFY(files.write(SettingFiles::Site, "bluetooth-spp = SITE-BT\n"
                                            "pairing code128 = SITE-PAIR\n"
                                            "inventory = SITE-INV\n"
                                            "default = SITE-DEF\n"));
    // inventory is set here too, yet the first site file's value is expected, so the site file
    // outranks the second site file.
    QVERIFY(files.write(SettingFiles::SecondSite, "real-time = LATER-RT\ninventory = LATER-INV\n"));
    QVERIFY(files.write(SettingFiles::User, "bluetooth-spp datamatrix = USER-BT\n"
                                            "inventory mystery = USER-INV\n"
                                            "default = USER-DEF\n"));

    const SettingCodes codes = files.load();
    // Where each code must come from after merging: a code the user sets takes the user's value
    // and symbology, otherwise the highest-ranked site file that sets it.
    struct Expected
    {
        const char *key;
        QByteArray payload;
        Symbology symbology;
        SettingFiles::Where from;
    };
    const Expected expected[] = {
        {"bluetooth-spp", "USER-BT", Symbology::DataMatrix, SettingFiles::User},
        {"default", "USER-DEF", Symbology::QrCode, SettingFiles::User},
        {"pairing", "SITE-PAIR", Symbology::Code128, SettingFiles::Site},
        // The user's line is malformed, so the site's entry stands.
        {"inventory", "SITE-INV", Symbology::QrCode, SettingFiles::Site},
        {"real-time", "LATER-RT", Symbology::QrCode, SettingFiles::SecondSite},
    };
    // Every code listed in expected must be set, with the payload, symbology and file of the entry
    // that won.
    for (const Expected &e : expected) {
        const std::optional<SettingCode> code = codes.code(QLatin1String(e.key));
        QVERIFY2(code, e.key);
        QCOMPARE(code->payload, e.payload);
        QCOMPARE(code->symbology, e.symbology);
        QCOMPARE(code->file, files.path(e.from));
    }
    // factory-default appears in no file, so it stays unset.
    QVERIFY(!codes.code(QStringLiteral("factory-default")));
    // Exactly one problem: a code set in two different files is not a problem, unlike a code
    // repeated within one file.
    QCOMPARE(codes.problems().size(), 1);
    QCOMPARE(codes.problems().constFirst().file, files.path(SettingFiles::User));
    QCOMPARE(codes.problems().constFirst().line, 2);
}

void TestSettingCodes::missingFilesLeaveEveryCodeUnset()
{
    // No file is written, so load() finds none.
    const SettingFiles files;
    const SettingCodes codes = files.load();
    for (const QString &key : settingCodeKeys())
        QVERIFY2(!codes.code(key), qPrintable(key));
    // Files that do not exist are not problems.
    QVERIFY(codes.problems().isEmpty());
    // Both command charts built from these codes show every one of their codes as unset.
    for (Chart chart : {Chart::WizardCommands, Chart::ManagerCommands}) {
        for (const ChartCode &code : chartCodes(chart, codes))
            QVERIFY2(!code.isSet(), qPrintable(code.caption));
    }
}

void TestSettingCodes::standardFilesFollowXdg()
{
    const SettingFiles files;
    // The standard list is the user file first and then the two site files, the order of
    // precedence that userEntryWinsPerCode shows.
    QCOMPARE(SettingCodes::standardFiles(), (QStringList{files.path(SettingFiles::User), files.path(SettingFiles::Site),
                                                         files.path(SettingFiles::SecondSite)}));

    // Unset, the folders are ~/.config and /etc/xdg; the names only, nothing of this machine is read.
    const QByteArray home = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
    // The variables are saved beforehand and put back with qputenv before QCOMPARE, since a failed
    // compare returns from the slot and would skip anything after it.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    // With both variables unset the list has two paths, not three: one under the home folder and
    // one under /etc/xdg.
    const QStringList defaults = SettingCodes::standardFiles();
    qputenv("XDG_CONFIG_HOME", home);
    qputenv("XDG_CONFIG_DIRS", dirs);
    QCOMPARE(defaults, (QStringList{QDir::homePath() + QStringLiteral("/.config/zorvalinex/setting-codes.conf"),
                                    QStringLiteral("/etc/xdg/zorvalinex/setting-codes.conf")}));
}

void TestSettingCodes::somethingElseThanAFileIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addRow("a named pipe would block the window") << "fifo" << ChartMessages::NotAFile;
    QTest::addRow("a folder") << "folder" << ChartMessages::NotAFile;
    QTest::addRow("a file far too large") << "large" << ChartMessages::TooLarge;
}

void TestSettingCodes::somethingElseThanAFileIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const SettingFiles files;
    // The site file sets pairing so the test can show that a refused user file leaves the site's
    // value in force.
    QVERIFY(files.write(SettingFiles::Site, "pairing = SITE"));
    const QString user = files.path(SettingFiles::User);
    // The user file's folder must exist before mkfifo can make a pipe in it.
    QVERIFY(QDir().mkpath(QFileInfo(user).path()));
    // The large case writes a valid first line followed by 2 MiB of '#', so the file is refused
    // for its size even though each of its lines would read.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(user).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(user));
    else
        QVERIFY(files.write(SettingFiles::User, "pairing = USER\n" + QByteArray(2 * 1024 * 1024, '#')));

    const SettingCodes codes = files.load();
    QCOMPARE(described(codes.problems(), user), QStringList{line(0, reason)});
    // The user file contributes nothing, so the site's value SITE stands for pairing.
    QCOMPARE(codes.code(QStringLiteral("pairing"))->payload, QByteArray("SITE"));
}

void TestSettingCodes::commandCodesAreTheChartsCodes()
{
    // A code shown on two charts is one entry: Bluetooth SPP and Pairing are the same on both command charts.
    const SettingFiles files;
    // All six codes are set in the user file, one per line, so each chart caption can be checked
    // against its payload.
    QVERIFY(files.write(SettingFiles::User, "factory-default = F\ndefault = D\nbluetooth-spp = B\npairing = P\n"
                                            "real-time = R\ninventory = I\n"));
    const SettingCodes codes = files.load();
    QStringList wizard, manager;
    // Each chart's codes are joined as caption=payload in the order chartCodes returns them, so
    // the comparison checks that order too.
    for (const ChartCode &code : chartCodes(Chart::WizardCommands, codes))
        wizard << code.caption + QLatin1Char('=') + QString::fromLatin1(code.payload);
    for (const ChartCode &code : chartCodes(Chart::ManagerCommands, codes))
        manager << code.caption + QLatin1Char('=') + QString::fromLatin1(code.payload);
    // The wizard chart has five codes, without Factory Default, and the manager chart three,
    // without Default, Real Time or Inventory.
    QCOMPARE(wizard.join(QLatin1Char(',')),
             QStringLiteral("Default=D,Bluetooth SPP=B,Pairing=P,Real Time=R,Inventory=I"));
    QCOMPARE(manager.join(QLatin1Char(',')), QStringLiteral("Factory Default=F,Bluetooth SPP=B,Pairing=P"));
}

void TestSettingCodes::exampleFileReads()
{
    // The example sets nothing as it comes, and every entry it shows reads without a fault once uncommented.
    QFile example(QStringLiteral(EXAMPLE_SETTING_CODES));
    // The example file is opened by the path in EXAMPLE_SETTING_CODES; the test stops here if it
    // cannot be opened.
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray content = example.readAll();
    const SettingFiles files;
    QVERIFY(files.write(SettingFiles::User, content));
    const SettingCodes asItComes = files.load();
    // As it comes every entry is commented out, so loading it gives no problem and no code.
    QVERIFY(asItComes.problems().isEmpty());
    for (const QString &key : settingCodeKeys())
        QVERIFY2(!asItComes.code(key), qPrintable(key));

    QByteArray uncommented;
    // A line is uncommented only when '#' is followed straight by a lower-case letter: "#pairing =
    // P" becomes "pairing = P", while "# text" with a blank after the '#' stays a comment.
    for (const QByteArray &line : content.split('\n'))
        uncommented +=
            (line.size() > 1 && line.at(0) == '#' && line.at(1) >= 'a' && line.at(1) <= 'z' ? line.mid(1) : line) +
            '\n';
    QVERIFY(files.write(SettingFiles::User, uncommented));
    const SettingCodes uncommentedCodes = files.load();
    // Every uncommented entry must read without a problem, and every code must then be set.
    QCOMPARE(described(uncommentedCodes.problems(), files.path(SettingFiles::User)), QStringList{});
    for (const QString &key : settingCodeKeys())
        QVERIFY2(uncommentedCodes.code(key), qPrintable(key));
    // Two known entries pin the result: factory-default uses escapes, and inventory keeps '=' and
    // '#' inside its payload and names PDF417.
    QCOMPARE(uncommentedCodes.code(QStringLiteral("factory-default"))->payload, QByteArray("\x1b%FACTORY\r"));
    QCOMPARE(uncommentedCodes.code(QStringLiteral("inventory"))->payload, QByteArray("~MODE=INV #1"));
    QCOMPARE(uncommentedCodes.code(QStringLiteral("inventory"))->symbology, Symbology::Pdf417);
}

// QTEST_MAIN creates the application object and runs the private slots as tests.
QTEST_MAIN(TestSettingCodes)
#include "tst_settingcodes.moc"
