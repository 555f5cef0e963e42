// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>

#include <optional>

// Busy: permission denied or held by another program; Failed: any other failure.
enum class FileStep { Ok, Busy, Failed };

// Owns the download program's output file. Every operation opens, writes and closes it again, so no handle stays
// open between records and another program may look at the file at any time.
class OutputFileWriter
{
public:
    // Reads OutputFile, header/terminator/end message and ExistingFileAction.
    explicit OutputFileWriter(const DownloadConfig &config);

    // OutputFile bytes through QFile::decodeName; relative names are relative to the working directory.
    QString path() const;
    // Why the last step that failed did: the system's error text, or what kind of file stands in the way.
    QString failure() const { return m_failure; }

    // Sets outputFileExisted; true when the file could be opened for reading. Never creates or changes it.
    bool probeOutputFile();
    bool outputFileExisted() const;

    // False only when appending to a file that was already there at start-up: then neither emptied nor given a header.
    bool beginNeeded() const;

    // Creates or empties the file and writes the header line that FileHeaderMode asks for. Only a regular file is
    // used: a named pipe, a device or a socket of that name fails the step (and nothing ever waits on one).
    FileStep beginOutputFile();

    // Appends the line with CR LF. False when the line did not reach the file: it is lost, the caller counts it.
    bool appendRecordLine(QByteArrayView line);

    // Writes the terminator line, then the end message line; a terminator that cannot be written skips the message.
    FileStep endOutputFile();

    // Flushes the file (and its folder entry) to disk, so nothing is lost once the scanner's memory is erased.
    bool syncToDisk();

    // True unless another program changed the file during this run (emptied it, cut it, wrote to it or rewrote a part
    // of it in place): its size is still what it was before this run's first write plus everything this run wrote,
    // and reading back this run's part gives exactly the bytes written. why, when given, says what differs.
    bool fileHoldsThisRun(QString *why = nullptr) const;

private:
    enum class LineKind { Start, Record, Finish };
    FileStep writeLine(std::optional<QByteArrayView> line, LineKind kind);
    FileStep fail(int error);

    QByteArray m_nativePath;
    std::optional<QByteArray> m_headerLine;
    std::optional<QByteArray> m_terminatorLine;
    std::optional<QByteArray> m_endMessageLine;
    bool m_appendToExisting = false;
    bool m_outputFileExisted = false;
    std::optional<qint64> m_sizeBeforeRun;
    qint64 m_bytesWritten = 0;
    // Of every byte this run wrote, in order: what the file must give back before the scanner is erased.
    QCryptographicHash m_written{QCryptographicHash::Sha256};
    QString m_failure;
};
