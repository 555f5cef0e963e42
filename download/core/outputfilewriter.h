#pragma once

#include "downloadconfig.h"

#include <QByteArray>
#include <QByteArrayView>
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

    // Sets outputFileExisted; true when the file could be opened for reading. Never creates or changes it.
    bool probeOutputFile();
    bool outputFileExisted() const;

    // False only when appending to a file that was already there at start-up: then neither emptied nor given a header.
    bool beginNeeded() const;

    // Creates or empties the file and writes the header line that FileHeaderMode asks for.
    FileStep beginOutputFile();

    // Appends the line with CR LF. False when the line did not reach the file: it is lost, the caller counts it.
    bool appendRecordLine(QByteArrayView line);

    // Writes the terminator line, then the end message line; a terminator that cannot be written skips the message.
    FileStep endOutputFile();

    // Flushes the file (and its folder entry) to disk, so nothing is lost once the scanner's memory is erased.
    bool syncToDisk();

    // True unless another program changed the file during this run (emptied it, cut it, wrote to it): its size is
    // still what it was before this run's first write plus everything this run wrote.
    bool fileHoldsThisRun() const;

private:
    enum class LineKind { Start, Record, Finish };
    FileStep writeLine(std::optional<QByteArrayView> line, LineKind kind);

    QByteArray m_nativePath;
    std::optional<QByteArray> m_headerLine;
    std::optional<QByteArray> m_terminatorLine;
    std::optional<QByteArray> m_endMessageLine;
    bool m_appendToExisting = false;
    bool m_outputFileExisted = false;
    std::optional<qint64> m_sizeBeforeRun;
    qint64 m_bytesWritten = 0;
};
