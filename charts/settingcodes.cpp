// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingcodes.h"

#include "chartcodes.h"
#include "chartmessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Far beyond any list of six codes; a larger file is something else put there by mistake.
constexpr qint64 LargestFile = 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Walks the start forward and the end back over spaces and tabs without letting them cross, so an
// all-blank line gives an empty array; for example " \tab " gives "ab". A CR, a form feed or any
// other byte counts as content.
QByteArray trimmedBlanks(const QByteArray &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which unescape takes as a
// malformed \x escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Unescaped
{
    QByteArray bytes;
    QString error;
};

// Every byte as it stands, but for the backslash escapes of control bytes and of the backslash itself.
Unescaped unescape(const QByteArray &text)
{
    Unescaped result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\\') {
            result.bytes.append(c);
            continue;
        }
        // A backslash as the line's last byte has nothing to escape.
        if (++i == text.size())
            return {{}, ChartMessages::TrailingBackslash};
        switch (text.at(i)) {
        case '\\':
            result.bytes.append('\\');
            break;
        case 'r':
            result.bytes.append('\r');
            break;
        case 'n':
            result.bytes.append('\n');
            break;
        case 't':
            result.bytes.append('\t');
            break;
        case 'x': {
            // Each digit is bounds-checked before it is read, so a short "\x4" at the end of a
            // line is an error and never reads past the text.
            const int high = i + 1 < text.size() ? hexValue(text.at(i + 1)) : -1;
            const int low = i + 2 < text.size() ? hexValue(text.at(i + 2)) : -1;
            if (high < 0 || low < 0)
                return {{}, ChartMessages::BadHexEscape};
            // For example "\x41" gives high 4 and low 1, so 0x41; the i += 2 leaves i on the
            // second digit, and the loop's ++i steps past it.
            result.bytes.append(char(high * 16 + low));
            i += 2;
            break;
        }
        default:
            // The message quotes the backslash with the one byte after it, for example "\q".
            return {{}, ChartMessages::unknownEscape(QLatin1Char('\\') + QString::fromLatin1(text.mid(i, 1)))};
        }
    }
    return result;
}

// The accepted symbology words, which the message for an unknown one lists.
QStringList symbologyKeys()
{
    QStringList keys;
    for (Symbology symbology : allSymbologies())
        keys << symbologyKey(symbology);
    return keys;
}

} // namespace

QStringList SettingCodes::standardFiles()
{
    // The user's folder comes first, then the site-wide ones in $XDG_CONFIG_DIRS's order.
    QStringList files;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        const QString file = QDir::cleanPath(folder + QStringLiteral("/zorvalinex/") + FileName);
        // An empty location is skipped. The path is cleaned before comparing, so one folder listed
        // twice adds a single file.
        if (!folder.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

SettingCodes SettingCodes::load(const QStringList &files)
{
    SettingCodes codes;
    codes.m_files = files;
    // Files are read in the order given, and readLine keeps a key's first entry, so an earlier
    // file wins. Problems gather across all files.
    for (const QString &file : files)
        codes.readFile(file);
    return codes;
}

std::optional<SettingCode> SettingCodes::code(const QString &key) const
{
    const auto it = m_codes.constFind(key);
    if (it == m_codes.constEnd())
        return std::nullopt;
    return *it;
}

void SettingCodes::readFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    // Only a regular file: a named pipe would block the window that opens the chart.
    if (!info.isFile()) {
        m_problems.append({path, 0, ChartMessages::NotAFile});
        return;
    }
    // The size is checked before opening, so a huge file is never read.
    if (info.size() > LargestFile) {
        m_problems.append({path, 0, ChartMessages::TooLarge});
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problems.append({path, 0, ChartMessages::unreadable(file.errorString())});
        return;
    }
    // Reading one byte past the limit still catches a file that grew after the size check, without
    // reading all of it.
    const QByteArray content = file.read(LargestFile + 1);
    if (content.size() > LargestFile) {
        m_problems.append({path, 0, ChartMessages::TooLarge});
        return;
    }
    // Each key set in this file, with the number of the line that set it. A duplicate is an error
    // only within one file; across files the earlier file simply wins.
    QHash<QString, int> setHere;
    // Line numbers start at 1. A final newline leaves an empty last element, which readLine skips
    // as blank.
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        readLine(path, int(i + 1), lines.at(i), setHere);
}

void SettingCodes::readLine(const QString &path, int number, QByteArray line, QHash<QString, int> &setHere)
{
    // A file written on Windows ends its lines in CR LF; a CR in a payload is written \r.
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArray trimmed = trimmedBlanks(line);
    // A '#' starts a comment only as the first non-blank byte; after the '=' it is part of the
    // payload.
    if (trimmed.isEmpty() || trimmed.startsWith('#'))
        return;
    const auto bad = [&](const QString &reason) { m_problems.append({path, number, reason}); };

    // Only the first '=' divides the line: any later one belongs to the payload, so "default qr =
    // a=b" carries "a=b".
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return bad(ChartMessages::NoEquals);
    const QStringList words =
        QString::fromLatin1(line.left(equals)).split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return bad(ChartMessages::NoName);
    if (words.size() > 2)
        return bad(ChartMessages::TooManyWords);
    // The name matches in any case. The message still quotes it as written.
    const QString key = words.at(0).toLower();
    if (!settingCodeKeys().contains(key))
        return bad(ChartMessages::unknownCode(words.at(0), settingCodeKeys()));
    Symbology symbology = Symbology::QrCode;
    if (words.size() == 2) {
        const std::optional<Symbology> named = symbologyFromKey(words.at(1));
        if (!named)
            return bad(ChartMessages::unknownSymbology(words.at(1), symbologyKeys()));
        symbology = *named;
    }
    // Blanks around the payload are the file's layout, not the code's: a blank at either end is written \x20.
    const Unescaped payload = unescape(trimmedBlanks(line.mid(equals + 1)));
    if (!payload.error.isEmpty())
        return bad(payload.error);
    if (payload.bytes.isEmpty())
        return bad(ChartMessages::EmptyPayload);
    // Encoding is tried here, so a payload the symbology cannot carry is reported when the file is
    // read and never reaches a chart.
    if (!ChartSymbol::encode(payload.bytes, symbology))
        return bad(ChartMessages::cannotCarry(symbologyName(symbology)));
    // The duplicate check comes after every other check, so a malformed line never counts as
    // setting its key. The error names the earlier line, whose entry stays.
    if (const auto earlier = setHere.constFind(key); earlier != setHere.constEnd())
        return bad(ChartMessages::setTwice(*earlier));
    setHere.insert(key, number);
    // A file read earlier is more important and keeps its entry.
    if (!m_codes.contains(key))
        m_codes.insert(key, SettingCode{payload.bytes, symbology, path, number});
}

QString homeShortPath(const QString &path)
{
    const QString home = QDir::homePath();
    // A home of "/" is left alone, since it would shorten every path. The '/' after home keeps
    // "/home/annex" intact for a home of "/home/ann". For example "/home/ann/x" becomes "~/x".
    if (home.size() > 1 && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}
