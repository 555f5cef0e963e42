// SPDX-License-Identifier: GPL-3.0-or-later

#include "simoptions.h"

#include <QCommandLineParser>
#include <QFile>

#include <limits>

namespace {

// Maps one ASCII hex digit of either case to its value from 0 to 15, and anything else to -1.
// decodeEscapes uses the -1 to refuse a malformed \x escape: 'b' gives 11, while 'G' gives -1.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses the option's text as a qint64 and accepts only values of 0 or more. On failure it puts
// the option name and the raw text into error and leaves value untouched, so both "-3" and "12x"
// fail.
bool readCount(const QCommandLineParser &parser, const QString &name, qint64 &value, QString &error)
{
    bool ok = false;
    const qint64 parsed = parser.value(name).toLongLong(&ok);
    if (!ok || parsed < 0) {
        error = QStringLiteral("--%1 wants a whole number of 0 or more, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    value = parsed;
    return true;
}

// Applies the same checks as readCount, then also refuses anything above INT_MAX so the int cast
// cannot wrap. For example, 3000000000 passes readCount but fails here.
bool readInt(const QCommandLineParser &parser, const QString &name, int &value, QString &error)
{
    qint64 parsed = 0;
    if (!readCount(parser, name, parsed, error))
        return false;
    if (parsed > std::numeric_limits<int>::max()) {
        error = QStringLiteral("--%1 is too large").arg(name);
        return false;
    }
    value = int(parsed);
    return true;
}

// One record per line; the file's own LF or CR LF line ends are not part of the records.
bool readRecordsFile(const QString &path, QList<QByteArray> &records, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Splitting on LF alone leaves a trailing empty piece when the file ends with a line end. For
    // example, "a\r\nb\r\n" splits into "a\r", "b\r" and an empty tail. The tail is dropped below
    // and the CRs are chopped, which leaves "a" and "b". An empty line in the middle stays an
    // empty record.
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the line end of the last line, not an empty record
    // Records are appended to the caller's list rather than replacing it, so several --records
    // files add up in the order given. Only one trailing CR is chopped, so "a\r\r" keeps one CR.
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        records.append(line);
    }
    return true;
}

// Unlike readRecordsFile, keeps the whole file byte for byte, line ends included. The optional is
// engaged even for an empty file, which sets it apart from the option not being given.
bool readBytesFile(const QString &path, std::optional<QByteArray> &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

} // namespace

QByteArray decodeEscapes(const QString &text)
{
    const QByteArray raw = text.toLocal8Bit();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The i + 1 bound means a lone backslash at the very end is copied as itself.
        if (raw.at(i) == '\\' && i + 1 < raw.size()) {
            if (raw.at(i + 1) == '\\') {
                out.append('\\');
                ++i;
                continue;
            }
            // The i + 3 bound ensures both hex digits exist, so "\x4" at the end is copied as
            // three plain bytes.
            if (raw.at(i + 1) == 'x' && i + 3 < raw.size() && hexDigit(raw.at(i + 2)) >= 0 &&
                hexDigit(raw.at(i + 3)) >= 0) {
                // The value always fits one byte; "ff" gives 15*16+15 = 255.
                out.append(char(hexDigit(raw.at(i + 2)) * 16 + hexDigit(raw.at(i + 3))));
                i += 3;
                continue;
            }
        }
        out.append(raw.at(i));
    }
    return out;
}

// Depends only on index, so every run produces the same records. The fixed 7-byte prefix and the
// 6-digit number give 13 bytes, and 2 to 12 letters follow, for 15 to 25 bytes. Index 12 gives
// "8001234000012" and a suffix of 2+12%11 = 3 letters starting at 'A'+12, which makes
// "8001234000012MNO".
QByteArray generatedRecord(qsizetype index)
{
    // A plausible EAN-like body, then a suffix whose length cycles so lines are not all alike.
    QByteArray record = QByteArrayLiteral("8001234") + QByteArray::number(index % 1000000).rightJustified(6, '0');
    const int suffixLength = 2 + int(index % 11);
    for (int j = 0; j < suffixLength; ++j)
        record.append(char('A' + (index + j) % 26));
    return record;
}

// Index 42 gives LIVE000042. Indexes of 1000000 or more are not truncated, so those lines grow
// longer.
QByteArray generatedLiveLine(qsizetype index)
{
    return QByteArrayLiteral("LIVE") + QByteArray::number(index).rightJustified(6, '0');
}

// Fills options from arguments and returns false with error set at the first bad value; fields
// written before that point stay written. Reply texts, counts and int options that are not given
// keep whatever value options already held.
bool parseSimOptions(const QStringList &arguments, SimOptions &options, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays a Bluetooth SPP barcode scanner on a pseudo-terminal, reachable as <dir>/COM<port>.\n"
                       "Prints \"ready <link>\" once the link exists; SIGTERM or SIGINT end it and remove the link."));
    const QCommandLineOption help = parser.addHelpOption();
    const QList<QCommandLineOption> list = {
        {QStringLiteral("dir"), QStringLiteral("Folder for the COM<n> link (required; created if missing)."),
         QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("Port number n of the link COM<n> (default 1)."), QStringLiteral("N"),
         QStringLiteral("1")},
        {QStringLiteral("log"),
         QStringLiteral("Append one line per received frame (hex, e.g. \"BA 05 39\") and notes such as "
                        "\"unknown: 41 42\" to FILE, flushed at once."),
         QStringLiteral("FILE")},
        {QStringLiteral("version-text"), QStringLiteral("Reply to the version query (default \"TK4-MX V2.10\")."),
         QStringLiteral("TEXT")},
        {QStringLiteral("battery-text"), QStringLiteral("Reply to the battery query (default \"Battery: 4.05V\")."),
         QStringLiteral("TEXT")},
        {QStringLiteral("count-text"),
         QStringLiteral("Whole reply line to the record-count query (default \"Stored recs: \" and the count)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("count"),
         QStringLiteral("Number to report in the record-count line instead of the stored records."),
         QStringLiteral("N")},
        {QStringLiteral("record"),
         QStringLiteral("A stored record (repeatable, kept in order). \\xHH gives any byte, \\\\ a backslash."),
         QStringLiteral("TEXT")},
        {QStringLiteral("records"),
         QStringLiteral("Stored records, one per line of FILE (its LF or CR LF line ends are stripped). "
                        "They come before the --record ones."),
         QStringLiteral("FILE")},
        {QStringLiteral("generate"),
         QStringLiteral("Add N synthetic records of 15-25 bytes after the others, the same on every run."),
         QStringLiteral("N")},
        {QStringLiteral("delay"), QStringLiteral("Wait MS milliseconds before every reply and the download."),
         QStringLiteral("MS")},
        {QStringLiteral("silent"), QStringLiteral("Never answer anything: the scanner is away.")},
        {QStringLiteral("answer-after"),
         QStringLiteral("Ignore every frame during the first MS milliseconds: the scanner arrives late."),
         QStringLiteral("MS")},
        {QStringLiteral("no-count-reply"), QStringLiteral("Answer everything except the record-count query.")},
        {QStringLiteral("chunk"), QStringLiteral("Send replies and the download in pieces of at most N bytes."),
         QStringLiteral("N")},
        {QStringLiteral("chunk-gap"), QStringLiteral("Pause MS milliseconds after each piece (with --chunk)."),
         QStringLiteral("MS")},
        {QStringLiteral("nul"), QStringLiteral("Put a NUL byte in the middle of every record during the download.")},
        {QStringLiteral("crlf"), QStringLiteral("End downloaded records with CR LF instead of CR.")},
        {QStringLiteral("cut-after"),
         QStringLiteral("During the download, after N records (or the last one, if fewer), close the link as "
                        "a vanishing scanner would: the client sees a hang-up, the link goes, exit status 0."),
         QStringLiteral("N")},
        {QStringLiteral("cut-after-bytes"),
         QStringLiteral("Like --cut-after, but after N bytes of the download, wherever they end: also in the middle "
                        "of a record."),
         QStringLiteral("N")},
        {QStringLiteral("unterminated-last"), QStringLiteral("Send the last downloaded record without its line end.")},
        {QStringLiteral("download-bytes"),
         QStringLiteral("Send the bytes of FILE exactly as they are as the download, in place of the records (which "
                        "still give the record count): noise, or a stream without any CR."),
         QStringLiteral("FILE")},
        {QStringLiteral("live"),
         QStringLiteral("A line to send unasked (repeatable). The lines go out once, in order, one per "
                        "--live-interval, beginning one interval after the first frame answered."),
         QStringLiteral("TEXT")},
        {QStringLiteral("live-interval"), QStringLiteral("Milliseconds between live lines (default 500)."),
         QStringLiteral("MS"), QStringLiteral("500")},
        {QStringLiteral("live-generate"),
         QStringLiteral("Add N numbered live lines (LIVE000000, LIVE000001, ...) after the --live ones."),
         QStringLiteral("N")},
        {QStringLiteral("live-burst"),
         QStringLiteral("Send all live lines at once, back to back in one piece, instead of one per interval.")},
        {QStringLiteral("live-on-signal"),
         QStringLiteral("Start the live lines when SIGUSR1 arrives instead of after the first frame, so a test "
                        "decides the moment.")},
        {QStringLiteral("live-bytes"),
         QStringLiteral("Send the bytes of FILE unasked, exactly as they are and in one piece, when the live lines "
                        "start (before them)."),
         QStringLiteral("FILE")},
    };
    parser.addOptions(list);

    // parse() is used rather than process(), so an unknown option comes back as an error for the
    // caller instead of ending the program.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // Help is checked after a successful parse but before --dir is required, so --help works on
    // its own. showHelp ends the process with status 0.
    if (parser.isSet(help))
        parser.showHelp(0);
    // Any positional argument is refused, and only the first one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst());
        return false;
    }
    if (!parser.isSet(QStringLiteral("dir"))) {
        error = QStringLiteral("--dir is required");
        return false;
    }
    options.dir = parser.value(QStringLiteral("dir"));
    // --port has the default "1", so it is read without isSet. readInt accepts 0, which is why 0
    // is turned away here.
    if (!readInt(parser, QStringLiteral("port"), options.port, error))
        return false;
    if (options.port < 1) {
        error = QStringLiteral("--port starts at 1");
        return false;
    }
    options.logFile = parser.value(QStringLiteral("log"));

    // The reply texts accept the same escapes as --record, so a reply can carry control bytes such
    // as \x0D.
    if (parser.isSet(QStringLiteral("version-text")))
        options.versionText = decodeEscapes(parser.value(QStringLiteral("version-text")));
    if (parser.isSet(QStringLiteral("battery-text")))
        options.batteryText = decodeEscapes(parser.value(QStringLiteral("battery-text")));
    if (parser.isSet(QStringLiteral("count-text")))
        options.countText = decodeEscapes(parser.value(QStringLiteral("count-text")));
    // Read with readCount and not readInt, so the reported count may exceed INT_MAX.
    if (parser.isSet(QStringLiteral("count"))) {
        qint64 count = 0;
        if (!readCount(parser, QStringLiteral("count"), count, error))
            return false;
        options.count = count;
    }

    // Files are read first and --record values are appended after them, so file records come
    // before command-line ones whatever the argument order. Generated records come last.
    const QStringList files = parser.values(QStringLiteral("records"));
    for (const QString &file : files) {
        if (!readRecordsFile(file, options.records, error))
            return false;
    }
    const QStringList records = parser.values(QStringLiteral("record"));
    for (const QString &record : records)
        options.records.append(decodeEscapes(record));
    if (parser.isSet(QStringLiteral("generate"))) {
        int generate = 0;
        if (!readInt(parser, QStringLiteral("generate"), generate, error))
            return false;
        // readInt caps generate at INT_MAX, and the reserve spares repeated growth for a large N.
        // A value of 0 adds nothing.
        options.records.reserve(options.records.size() + generate);
        for (int i = 0; i < generate; ++i)
            options.records.append(generatedRecord(i));
    }

    // Pairs a name with its destination so that one loop applies the same isSet-then-readInt rule
    // to six int options. Any option that is not given leaves its field as it was.
    struct IntOption
    {
        const char *name;
        int *target;
    };
    // cutAfter goes through a local so that options.cutAfter is assigned only when --cut-after was
    // actually given.
    int cutAfter = 0;
    const IntOption ints[] = {
        {"delay", &options.delayMs},        {"answer-after", &options.answerAfterMs},   {"chunk", &options.chunk},
        {"chunk-gap", &options.chunkGapMs}, {"live-interval", &options.liveIntervalMs}, {"cut-after", &cutAfter}};
    for (const IntOption &option : ints) {
        const QString name = QString::fromLatin1(option.name);
        if (parser.isSet(name) && !readInt(parser, name, *option.target, error))
            return false;
    }
    if (parser.isSet(QStringLiteral("cut-after")))
        options.cutAfter = cutAfter;
    // Uses the qint64 range of readCount, unlike --cut-after, which is limited to int.
    if (parser.isSet(QStringLiteral("cut-after-bytes"))) {
        qint64 bytes = 0;
        if (!readCount(parser, QStringLiteral("cut-after-bytes"), bytes, error))
            return false;
        options.cutAfterBytes = bytes;
    }
    // These files are read during parsing, so a file that cannot be opened fails the whole parse
    // with its error text.
    if (parser.isSet(QStringLiteral("download-bytes")) &&
        !readBytesFile(parser.value(QStringLiteral("download-bytes")), options.downloadBytes, error))
        return false;
    if (parser.isSet(QStringLiteral("live-bytes")) &&
        !readBytesFile(parser.value(QStringLiteral("live-bytes")), options.liveBytes, error))
        return false;

    // The flags are assigned whether or not they are set, so these fields always mirror the
    // command line and never keep earlier values.
    options.silent = parser.isSet(QStringLiteral("silent"));
    // Holds the inverse of the flag: it is true unless --no-count-reply was given.
    options.countReply = !parser.isSet(QStringLiteral("no-count-reply"));
    options.nulInRecords = parser.isSet(QStringLiteral("nul"));
    options.crlf = parser.isSet(QStringLiteral("crlf"));
    options.unterminatedLast = parser.isSet(QStringLiteral("unterminated-last"));
    // Live lines follow the same order rule as records, with the --live values first and the
    // generated LIVE lines after them.
    const QStringList live = parser.values(QStringLiteral("live"));
    for (const QString &line : live)
        options.liveLines.append(decodeEscapes(line));
    if (parser.isSet(QStringLiteral("live-generate"))) {
        int generate = 0;
        if (!readInt(parser, QStringLiteral("live-generate"), generate, error))
            return false;
        options.liveLines.reserve(options.liveLines.size() + generate);
        for (int i = 0; i < generate; ++i)
            options.liveLines.append(generatedLiveLine(i));
    }
    options.liveBurst = parser.isSet(QStringLiteral("live-burst"));
    options.liveOnSignal = parser.isSet(QStringLiteral("live-on-signal"));
    return true;
}
