// SPDX-License-Identifier: GPL-3.0-or-later

#include "faultrow.h"

#include "testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds one JSON object per row and prints it compactly, so each row is exactly one output line;
// the flush sends it at once even when stdout is a pipe.
void FaultRow::print() const
{
    const QJsonObject row{{QStringLiteral("program"), program},
                          {QStringLiteral("scenario"), scenario},
                          {QStringLiteral("sees"), sees},
                          {QStringLiteral("exit"), exitStatus},
                          {QStringLiteral("content"), content},
                          {QStringLiteral("memory"), memory},
                          {QStringLiteral("problems"), QJsonArray::fromStringList(problems)},
                          {QStringLiteral("verdict"), verdict}};
    std::printf("%s\n", QJsonDocument(row).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Newlines become " / " and C0 and C1 control characters become two-digit escapes, e.g. a tab
// becomes "\x09".
QString oneLine(const QString &text)
{
    QString line;
    for (const QChar c : text) {
        if (c == u'\n')
            line += QStringLiteral(" / ");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            line += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            line += c;
    }
    // Only rows over 600 characters are cut, to their first 120; the count given is the original
    // text's length, e.g. "… (1000 characters in all)".
    if (line.size() > 600)
        line = line.left(120) + QStringLiteral("… (%1 characters in all)").arg(text.size());
    return line;
}

// Printable ASCII bytes are kept and others escaped; with keep 24, a 30-byte input shows 24 bytes
// and then "… (30 bytes)".
QString shortBytes(const QByteArray &bytes, qsizetype keep)
{
    QString shown;
    for (char c : bytes.left(keep)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7f ? QString(QLatin1Char(c))
                                             : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > keep)
        shown += QStringLiteral("… (%1 bytes)").arg(bytes.size());
    return shown;
}

// Record i is "8001234", i padded to six digits, then 2 + i % 11 copies of one letter: i = 3 gives
// "8001234000003DDDDD".
Records makeRecords(int count)
{
    Records records;
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        const QByteArray record = QByteArrayLiteral("8001234") + QByteArray::number(i).rightJustified(6, '0') +
                                  QByteArray(2 + i % 11, char('A' + i % 26));
        records.list << record;
        records.stream += record + '\r';
        lines += record + '\n';
    }
    // The file name holds the count, so a second call with the same count overwrites the same
    // file.
    records.file = writeScratch(QStringLiteral("records-%1.txt").arg(count), lines);
    return records;
}

QString writeScratch(const QString &name, const QByteArray &bytes)
{
    // Static, so every scratch file of the process shares one folder, which is removed when the
    // program exits.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    TestFiles::write(path, bytes);
    return path;
}

// The same seed always gives the same bytes; each byte is the low eight bits of one draw.
QByteArray noiseBytes(qsizetype size, quint32 seed, bool endWithCr)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    if (endWithCr && size > 0)
        bytes[size - 1] = '\r';
    return bytes;
}

// The ready pipe carries one byte telling whether the claim was taken. The child keeps its
// descriptor, and so its claim, until it reads end-of-file on the release pipe.
OtherProgram::OtherProgram(const QByteArray &path, Claim claim)
{
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // The child calls nothing but system calls: it was forked from a program with threads.
        ::close(ready[0]);
        ::close(release[1]);
        // Starts as '1', so Claim::None always reports holding.
        char held = '1';
        if (claim != Claim::None) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK, 0666);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // The non-blocking open and lock calls make the child report '0' at once instead of
            // waiting when another process already holds the path.
            if (fd < 0 || (claim == Claim::Flock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ||
                (claim == Claim::RecordLock && ::fcntl(fd, F_SETLK, &lock) != 0))
                held = '0';
        }
        (void)!::write(ready[1], &held, 1);
        char byte;
        while (::read(release[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char held = '0';
    // False when fork failed, when the byte is missing, or when the byte is '0'.
    m_holds = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
    ::close(ready[0]);
    m_release = release[1];
}

// The release end is closed first so the child sees end-of-file and exits; waiting first would
// block forever.
OtherProgram::~OtherProgram()
{
    if (m_release >= 0)
        ::close(m_release);
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
}

// Forks a child that exits at once and reaps it. The result is -1 when fork fails.
pid_t OtherProgram::endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return pid;
}
