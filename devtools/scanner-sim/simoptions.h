// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the simulated scanner behaves; filled from the command line.
struct SimOptions
{
    // The link: a pty linked as <dir>/COM<port>, a Unix socket at socketPath, or the inherited descriptor fd.
    QString dir;
    int port = 1;
    QString socketPath;
    std::optional<int> fd;
    QString logFile;

    QByteArray versionText = QByteArrayLiteral("TK4-MX V2.10");
    QByteArray batteryText = QByteArrayLiteral("Battery: 4.05V");
    std::optional<QByteArray> countText; // replaces the whole record-count line
    std::optional<qint64> count;         // replaces only the number in it
    QList<QByteArray> records;

    int delayMs = 0;
    bool silent = false;
    int answerAfterMs = 0;
    bool countReply = true;
    int chunk = 0; // 0: write as much as the pty takes
    int chunkGapMs = 0;

    bool nulInRecords = false;
    bool crlf = false;
    std::optional<int> cutAfter;
    std::optional<qint64> cutAfterBytes;
    bool unterminatedLast = false;
    std::optional<QByteArray> downloadBytes; // sent as they are in place of the records

    QList<QByteArray> liveLines;
    int liveIntervalMs = 500;
    bool liveBurst = false;              // all live lines in one piece, no gap
    bool liveOnSignal = false;           // live lines start on SIGUSR1, not at the first frame
    std::optional<QByteArray> liveBytes; // sent unasked as they are, in one piece, when the live lines start

    bool hasLive() const { return !liveLines.isEmpty() || liveBytes.has_value(); }
};

// Reads the command line (arguments()[0] is the program). Shows the help and exits on --help.
// Returns false with a message in error for unusable values.
bool parseSimOptions(const QStringList &arguments, SimOptions &options, QString &error);

// Text from the command line as bytes: \xHH gives byte HH and \\ a backslash, so tests can send any byte.
QByteArray decodeEscapes(const QString &text);

// The i-th synthetic record: 15 to 25 bytes, the same on every run.
QByteArray generatedRecord(qsizetype index);

// The i-th synthetic live line, numbered so that a reader can tell a lost or reordered line: "LIVE000000".
QByteArray generatedLiveLine(qsizetype index);
