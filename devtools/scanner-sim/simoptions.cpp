// SPDX-License-Identifier: GPL-3.0-or-later

#include "simoptions.h"

#include <QCommandLineParser>
#include <QFile>

#include <limits>
#include <unistd.h>

namespace {

// Returns the value of one hex digit in either case, or -1 for any other character; decodeEscapes
// checks for -1 before it uses the value.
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

// toLongLong fails on empty text, on trailing characters and on values beyond qint64, and
// negatives are refused after it, so "12" gives 12 while "-5" and "1x" give the error. On failure
// count is left as it was.
bool readCount(const QString &name, const QString &value, qint64 &count, QString &error)
{
    bool ok = false;
    const qint64 parsed = value.toLongLong(&ok);
    if (!ok || parsed < 0) {
        error = QStringLiteral("--%1 wants a whole number of 0 or more, not \"%2\"").arg(name, value);
        return false;
    }
    count = parsed;
    return true;
}

// Narrows readCount to int: "3000000000" passes readCount but is refused here. number is written
// only when both checks pass.
bool readInt(const QString &name, const QString &value, int &number, QString &error)
{
    qint64 parsed = 0;
    if (!readCount(name, value, parsed, error))
        return false;
    if (parsed > std::numeric_limits<int>::max()) {
        error = QStringLiteral("--%1 is too large").arg(name);
        return false;
    }
    // parsed is within 0..INT_MAX here, so the cast keeps its value.
    number = int(parsed);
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
    // Splitting on LF alone leaves a CR on each line of a CR LF file, so "a\r\nb\r\n" gives "a\r",
    // "b\r" and a last empty piece. The empty piece is dropped and the CRs are chopped below,
    // leaving "a" and "b". Empty lines in the middle of the file stay as empty records.
    QList<QByteArray> lines = file.readAll().split('\n');
    // An empty file splits into one empty piece, and removing it here gives no records at all.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the line end of the last line, not an empty record
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Appends to what is already in records, so several files read into the same list follow
        // one another in order.
        records.append(line);
    }
    return true;
}

bool readBytesFile(const QString &path, std::optional<QByteArray> &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Even an empty file fills the optional, so has_value() tells only that the option was given.
    bytes = file.readAll();
    return true;
}

} // namespace

// Works on the locally encoded bytes, so each \xHH is a single byte whatever the encoding. Text
// such as "\\x41" (two backslashes, then x41) comes out as the four bytes \x41, because the first
// pair is consumed as one backslash. An incomplete or invalid escape such as "\x4" or "\x4G", and
// a trailing lone backslash, are copied as they stand.
QByteArray decodeEscapes(const QString &text)
{
    const QByteArray raw = text.toLocal8Bit();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 1 < raw.size()) {
            if (raw.at(i + 1) == '\\') {
                out.append('\\');
                ++i;
                continue;
            }
            // i + 3 < size makes sure that both hex digits exist before they are read.
            if (raw.at(i + 1) == 'x' && i + 3 < raw.size() && hexDigit(raw.at(i + 2)) >= 0 &&
                hexDigit(raw.at(i + 3)) >= 0) {
                // The value runs from 0 to 255, so "\xff" gives the byte 0xFF.
                out.append(char(hexDigit(raw.at(i + 2)) * 16 + hexDigit(raw.at(i + 3))));
                // Together with the loop's ++i, this skips all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out.append(raw.at(i));
    }
    return out;
}

// A 13-byte numeric body followed by a letter suffix of 2 to 12 bytes. Index 0 gives
// "8001234000000AB" (15 bytes) and index 10 has a 12-letter suffix (25 bytes). The number in the
// body repeats every million indexes.
QByteArray generatedRecord(qsizetype index)
{
    // A plausible EAN-like body, then a suffix whose length cycles so lines are not all alike.
    QByteArray record = QByteArrayLiteral("8001234") + QByteArray::number(index % 1000000).rightJustified(6, '0');
    // index % 11 runs from 0 to 10, so the suffix is 2 to 12 letters long.
    const int suffixLength = 2 + int(index % 11);
    for (int j = 0; j < suffixLength; ++j)
        record.append(char('A' + (index + j) % 26));
    return record;
}

QByteArray generatedLiveLine(qsizetype index)
{
    // rightJustified pads but never truncates, so index 1234567 gives "LIVE1234567".
    return QByteArrayLiteral("LIVE") + QByteArray::number(index).rightJustified(6, '0');
}

namespace {

// How one option's values go into SimOptions. values holds every value given, in order (a switch has none);
// options that are not repeatable take the last one.
using Apply = bool (*)(const QString &name, const QStringList &values, SimOptions &options, QString &error);

// One command-line option: the table below is both what is parsed and what --help shows, in this order.
// Options are applied in this order too, which is what puts --records before --record and --generate after both.
struct OptionRow
{
    // The long option name, used both to register the option and to look up its values after
    // parsing.
    const char *name;
    // Decides how the option is registered with the parser: with a value or as a plain switch.
    const char *valueName; // nullptr for a switch
    // The text that --help shows for the option.
    const char *help;
    // Called only when the option is set, with every value given for it.
    Apply apply;
};

// Only the last value counts. On a bad value the field keeps its default, because readInt writes
// only after its checks.
template <int SimOptions::*Field>
bool setInt(const QString &name, const QStringList &values, SimOptions &options, QString &error)
{
    return readInt(name, values.constLast(), options.*Field, error);
}

// Values are ignored and the field can only be set to true; switches that clear a field, such as
// --no-count-reply, need a lambda of their own.
template <bool SimOptions::*Field> bool setSwitch(const QString &, const QStringList &, SimOptions &options, QString &)
{
    options.*Field = true;
    return true;
}

// Only the last value counts, decoded so that tests can pass any byte.
template <QByteArray SimOptions::*Field>
bool setText(const QString &, const QStringList &values, SimOptions &options, QString &)
{
    options.*Field = decodeEscapes(values.constLast());
    return true;
}

// Only the last file named is read; earlier ones are not opened at all.
template <std::optional<QByteArray> SimOptions::*Field>
bool setFileBytes(const QString &, const QStringList &values, SimOptions &options, QString &error)
{
    return readBytesFile(values.constLast(), options.*Field, error);
}

// Wraps the number in the optional, so a given 0 can be told apart from the option not being used.
template <std::optional<qint64> SimOptions::*Field>
bool setCount(const QString &name, const QStringList &values, SimOptions &options, QString &error)
{
    qint64 count = 0;
    if (!readCount(name, values.constLast(), count, error))
        return false;
    options.*Field = count;
    return true;
}

// Appends n generated items to a list: records or live lines.
template <QList<QByteArray> SimOptions::*Field, QByteArray (*Generate)(qsizetype)>
bool appendGenerated(const QString &name, const QStringList &values, SimOptions &options, QString &error)
{
    // Only the last value counts. Indexes start at 0 on every call, and the items go after what
    // the list already holds, which the table order makes the --record and --records entries. A
    // count of 0 appends nothing.
    int count = 0;
    if (!readInt(name, values.constLast(), count, error))
        return false;
    QList<QByteArray> &list = options.*Field;
    // Reserving first keeps large counts such as --generate 100000 from growing the list step by
    // step.
    list.reserve(list.size() + count);
    for (int i = 0; i < count; ++i)
        list.append(Generate(i));
    return true;
}

// Unlike the setters above, this takes every value, in the order given.
template <QList<QByteArray> SimOptions::*Field>
bool appendTexts(const QString &, const QStringList &values, SimOptions &options, QString &)
{
    for (const QString &value : values)
        (options.*Field).append(decodeEscapes(value));
    return true;
}

// --record comes before --records and --generate after both, and that order is what puts file
// records first and generated ones last in options.records.
const OptionRow OptionTable[] = {
    {"dir", "DIR", "Folder for the COM<n> link (created if missing).",
     [](const QString &, const QStringList &values, SimOptions &options, QString &) {
         options.dir = values.constLast();
         return true;
     }},
    {"port", "N", "Port number n of the link COM<n> (default 1).",
     [](const QString &name, const QStringList &values, SimOptions &options, QString &error) {
         // readInt writes port before the range check, but a refused value makes parsing fail as a
         // whole.
         if (!readInt(name, values.constLast(), options.port, error))
             return false;
         if (options.port < 1) {
             error = QStringLiteral("--port starts at 1");
             return false;
         }
         return true;
     }},
    {"socket", "PATH",
     "Instead of a pty, listen on a Unix stream socket at PATH and serve one client at a time. A client that closes "
     "its end is a link that went: the simulator waits for the next one, as a scanner comes back into reach. A cut "
     "(--cut-after, --cut-after-bytes) or power off closes only the connection, and the simulator goes on listening. "
     "The log notes \"client connected\" and \"client left\". The socket is removed at the end.",
     [](const QString &, const QStringList &values, SimOptions &options, QString &) {
         options.socketPath = values.constLast();
         return true;
     }},
    {"fd", "N",
     "Instead of a pty, speak on descriptor N, inherited already connected (one end of a socketpair, say). The "
     "simulator ends, with exit status 0, when the other side closes it, or when a cut or power off closes it.",
     [](const QString &name, const QStringList &values, SimOptions &options, QString &error) {
         int fd = 0;
         if (!readInt(name, values.constLast(), fd, error))
             return false;
         // 0 to 2 are refused because they are the standard streams.
         if (fd <= STDERR_FILENO) {
             error = QStringLiteral("--fd wants a descriptor above 2: 0, 1 and 2 are the standard streams");
             return false;
         }
         options.fd = fd;
         return true;
     }},
    {"log", "FILE",
     "Append one line per received frame (hex, e.g. \"BA 05 39\") and notes such as \"unknown: 41 42\" to FILE, "
     "flushed at once.",
     [](const QString &, const QStringList &values, SimOptions &options, QString &) {
         options.logFile = values.constLast();
         return true;
     }},
    {"version-text", "TEXT", "Reply to the version query (default \"TK4-MX V2.10\").",
     setText<&SimOptions::versionText>},
    {"battery-text", "TEXT", "Reply to the battery query (default \"Battery: 4.05V\").",
     setText<&SimOptions::batteryText>},
    {"count-text", "TEXT", "Whole reply line to the record-count query (default \"Stored recs: \" and the count).",
     [](const QString &, const QStringList &values, SimOptions &options, QString &) {
         // A lambda rather than setText, because countText is an optional and setText fills a
         // plain QByteArray.
         options.countText = decodeEscapes(values.constLast());
         return true;
     }},
    {"count", "N", "Number to report in the record-count line instead of the stored records.",
     setCount<&SimOptions::count>},
    {"record", "TEXT", "A stored record (repeatable, kept in order). \\xHH gives any byte, \\\\ a backslash.",
     appendTexts<&SimOptions::records>},
    {"records", "FILE",
     "Stored records, one per line of FILE (its LF or CR LF line ends are stripped). They come before the --record "
     "ones.",
     [](const QString &, const QStringList &values, SimOptions &options, QString &error) {
         // Files are read in the order given, into a list of their own, so a file that cannot be
         // read leaves options.records as it was.
         QList<QByteArray> fromFiles;
         for (const QString &file : values) {
             if (!readRecordsFile(file, fromFiles, error))
                 return false;
         }
         // Prepending puts the file records before the --record ones applied earlier: --record X
         // with a file of A and B gives A, B, X.
         options.records = fromFiles + options.records;
         return true;
     }},
    {"generate", "N", "Add N synthetic records of 15-25 bytes after the others, the same on every run.",
     appendGenerated<&SimOptions::records, generatedRecord>},
    {"delay", "MS", "Wait MS milliseconds before every reply and the download.", setInt<&SimOptions::delayMs>},
    {"silent", nullptr, "Never answer anything: the scanner is away.", setSwitch<&SimOptions::silent>},
    {"answer-after", "MS", "Ignore every frame during the first MS milliseconds: the scanner arrives late.",
     setInt<&SimOptions::answerAfterMs>},
    {"no-count-reply", nullptr, "Answer everything except the record-count query.",
     [](const QString &, const QStringList &, SimOptions &options, QString &) {
         // A lambda, because setSwitch can only set a field to true.
         options.countReply = false;
         return true;
     }},
    {"chunk", "N", "Send replies and the download in pieces of at most N bytes.", setInt<&SimOptions::chunk>},
    {"chunk-gap", "MS", "Pause MS milliseconds after each piece (with --chunk).", setInt<&SimOptions::chunkGapMs>},
    {"nul", nullptr, "Put a NUL byte in the middle of every record during the download.",
     setSwitch<&SimOptions::nulInRecords>},
    {"crlf", nullptr, "End downloaded records with CR LF instead of CR.", setSwitch<&SimOptions::crlf>},
    {"cut-after", "N",
     "During the download, after N records (or the last one, if fewer), close the link as a vanishing scanner "
     "would: the client sees a hang-up, the link goes, exit status 0 (with --socket the simulator goes on listening).",
     [](const QString &name, const QStringList &values, SimOptions &options, QString &error) {
         // A lambda, because setCount fills an optional<qint64> and cutAfter holds an int. A value
         // of 0 is accepted.
         int count = 0;
         if (!readInt(name, values.constLast(), count, error))
             return false;
         options.cutAfter = count;
         return true;
     }},
    {"cut-after-bytes", "N",
     "Like --cut-after, but after N bytes of the download, wherever they end: also in the middle of a record.",
     setCount<&SimOptions::cutAfterBytes>},
    {"unterminated-last", nullptr, "Send the last downloaded record without its line end.",
     setSwitch<&SimOptions::unterminatedLast>},
    {"download-bytes", "FILE",
     "Send the bytes of FILE exactly as they are as the download, in place of the records (which still give the "
     "record count): noise, or a stream without any CR.",
     setFileBytes<&SimOptions::downloadBytes>},
    {"live", "TEXT",
     "A line to send unasked (repeatable). The lines go out once, in order, one per --live-interval, beginning one "
     "interval after the first frame answered.",
     appendTexts<&SimOptions::liveLines>},
    {"live-interval", "MS", "Milliseconds between live lines (default 500).", setInt<&SimOptions::liveIntervalMs>},
    {"live-generate", "N", "Add N numbered live lines (LIVE000000, LIVE000001, ...) after the --live ones.",
     appendGenerated<&SimOptions::liveLines, generatedLiveLine>},
    {"live-burst", nullptr, "Send all live lines at once, back to back in one piece, instead of one per interval.",
     setSwitch<&SimOptions::liveBurst>},
    {"live-on-signal", nullptr,
     "Start the live lines when SIGUSR1 arrives instead of after the first frame, so a test decides the moment.",
     setSwitch<&SimOptions::liveOnSignal>},
    {"live-bytes", "FILE",
     "Send the bytes of FILE unasked, exactly as they are and in one piece, when the live lines start (before "
     "them).",
     setFileBytes<&SimOptions::liveBytes>},
};

} // namespace

// Works in two passes over OptionTable: it registers every row, parses, checks how the options go
// together, and only then applies the rows in table order. If a row fails, the rows before it have
// already changed options.
bool parseSimOptions(const QStringList &arguments, SimOptions &options, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays a Bluetooth SPP barcode scanner on a pseudo-terminal, reachable as <dir>/COM<port>, or with --socket on "
        "a Unix socket, or with --fd on an inherited descriptor.\n"
        "Prints \"ready <link>\" once the link exists (\"ready fd N\" for --fd); SIGTERM or SIGINT end it and "
        "remove the link.\n"
        "One simulator plays a link at a time: a second one on the same link ends with exit status 1, as when the "
        "link cannot be made; a wrong command line gives exit status 2."));
    const QCommandLineOption help = parser.addHelpOption();
    for (const OptionRow &row : OptionTable) {
        const QString name = QLatin1String(row.name);
        const QString description = QLatin1String(row.help);
        parser.addOption(row.valueName ? QCommandLineOption(name, description, QLatin1String(row.valueName))
                                       : QCommandLineOption(name, description));
    }

    // parse(), unlike process(), does not exit on an error, so the caller gets the text. Unknown
    // options and missing values end up here.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // showHelp ends the process, with status 0.
    if (parser.isSet(help))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst());
        return false;
    }
    // Counts how many link options are given: one is required, none gives the first message and
    // two or three give the second.
    const int links = int(parser.isSet(QStringLiteral("dir"))) + int(parser.isSet(QStringLiteral("socket"))) +
                      int(parser.isSet(QStringLiteral("fd")));
    if (links != 1) {
        error = links == 0 ? QStringLiteral("one of --dir, --socket or --fd is required")
                           : QStringLiteral("--dir, --socket and --fd exclude each other");
        return false;
    }
    // --port only names the COM link that --dir makes.
    if (parser.isSet(QStringLiteral("port")) && !parser.isSet(QStringLiteral("dir"))) {
        error = QStringLiteral("--port goes with --dir");
        return false;
    }
    for (const OptionRow &row : OptionTable) {
        const QString name = QLatin1String(row.name);
        // values() returns every occurrence of a repeated option in order, which appendTexts and
        // readRecordsFile rely on.
        if (parser.isSet(name) && !row.apply(name, parser.values(name), options, error))
            return false;
    }
    return true;
}
