// SPDX-License-Identifier: GPL-3.0-or-later

#include "outputfilewriter.h"

#include "dravonnotices.h"
#include "fileio.h"
#include "recordformatter.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A header or terminator given as a code is that one byte. A code no byte can carry leaves the line out rather
// than stopping the file, since the wizard only ever writes 0..255.
std::optional<QByteArray> characterLine(const QByteArray &codeText)
{
    const int code = readLeadingWholeNumber(codeText);
    if (code < 0 || code > 255)
        return std::nullopt;
    return QByteArray(1, static_cast<char>(code));
}

// Permission denied is how a file held by another program shows itself; everything else is a plain failure.
FileStep stepForError(int error)
{
    return error == EACCES || error == EPERM ? FileStep::Busy : FileStep::Failed;
}

// Never waits: without O_NONBLOCK, opening a named pipe would wait for a reader for ever, with the window frozen.
int openWithoutWaiting(const QByteArray &path, int flags)
{
    return openRetrying(path, flags | O_NONBLOCK | O_NOCTTY);
}

// What stands where a regular file is expected, in the operator's words; empty for a regular file.
QString notARegularFile(mode_t mode)
{
    using DravonNotices::NotAFile;
    switch (fileKindOf(mode)) {
    case FileKind::Regular:
        return {};
    case FileKind::Pipe:
        return DravonNotices::notARegularFile(NotAFile::NamedPipe);
    case FileKind::Device:
        return DravonNotices::notARegularFile(NotAFile::Device);
    case FileKind::Folder:
        return DravonNotices::notARegularFile(NotAFile::Folder);
    case FileKind::Other:
        break;
    }
    return DravonNotices::notARegularFile(NotAFile::Other);
}

bool lockingUnsupported(int error)
{
    return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP;
}

// Linux programs guard a file with either record locks or flock, and the two families do not see each other.
// Record locks are only tested, not taken: the answer is the same and a lock never taken costs nothing at close.
// A file system without locking cannot tell us about other holders; the write goes ahead then.
FileStep checkNoRecordLock(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_GETLK, &lock);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0 && lock.l_type != F_UNLCK)
        return FileStep::Busy;
    if (rc < 0 && !lockingUnsupported(errno))
        return FileStep::Failed;
    return FileStep::Ok;
}

FileStep checkNoFlock(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && !lockingUnsupported(errno))
        return errno == EWOULDBLOCK ? FileStep::Busy : FileStep::Failed;
    return FileStep::Ok;
}

} // namespace

OutputFileWriter::OutputFileWriter(const DownloadConfig &config)
    : m_nativePath(config.OutputFile), m_appendToExisting(config.ExistingFileAction == ExistingFileCode::Append)
{
    if (config.FileHeaderMode == TextModeCode::Character)
        m_headerLine = characterLine(config.FileHeaderText);
    else if (config.FileHeaderMode == TextModeCode::Text)
        m_headerLine = config.FileHeaderText;

    if (config.FileTerminatorMode == TextModeCode::Character)
        m_terminatorLine = characterLine(config.FileTerminatorText);
    else if (config.FileTerminatorMode != TextModeCode::NoText)
        m_terminatorLine = config.FileTerminatorText;

    if (config.EndMessageEnabled != FlagCode::Off)
        m_endMessageLine = config.EndMessageText;
}

QString OutputFileWriter::path() const
{
    return QFile::decodeName(m_nativePath);
}

bool OutputFileWriter::probeOutputFile()
{
    m_outputFileExisted = false;
    // Non-blocking, so that a FIFO of that name cannot hang the start-up.
    const int fd = openWithoutWaiting(m_nativePath, O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    m_outputFileExisted = true;
    return true;
}

bool OutputFileWriter::outputFileExisted() const
{
    return m_outputFileExisted;
}

bool OutputFileWriter::beginNeeded() const
{
    return !(m_appendToExisting && m_outputFileExisted);
}

FileStep OutputFileWriter::beginOutputFile()
{
    return writeLine(m_headerLine ? std::optional<QByteArrayView>(*m_headerLine) : std::nullopt, LineKind::Start);
}

bool OutputFileWriter::appendRecordLine(QByteArrayView line)
{
    return writeLine(line, LineKind::Record) == FileStep::Ok;
}

FileStep OutputFileWriter::endOutputFile()
{
    if (m_terminatorLine) {
        const FileStep step = writeLine(*m_terminatorLine, LineKind::Finish);
        if (step != FileStep::Ok)
            return step;
    }
    if (m_endMessageLine)
        return writeLine(*m_endMessageLine, LineKind::Finish);
    return FileStep::Ok;
}

bool OutputFileWriter::syncToDisk()
{
    const int fd = openWithoutWaiting(m_nativePath, O_RDONLY);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    const bool synced = syncDescriptor(fd);
    if (!synced)
        fail(errno);
    ::close(fd);
    // A file created during this run is only safe once its directory entry is on disk too.
    if (!syncFolder(folderOf(m_nativePath))) {
        fail(errno);
        return false;
    }
    return synced;
}

FileStep OutputFileWriter::fail(int error)
{
    m_failure = systemText(error);
    // A named pipe with nobody reading answers "no such device": say what it is instead.
    struct stat info = {};
    if (error == ENXIO && ::stat(m_nativePath.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        m_failure = notARegularFile(info.st_mode);
    return stepForError(error);
}

FileStep OutputFileWriter::writeLine(std::optional<QByteArrayView> line, LineKind kind)
{
    // No O_TRUNC: the file is emptied only after the locks show that nobody else holds it.
    const int fd = openWithoutWaiting(m_nativePath, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return fail(errno);
    struct stat info = {};

    // Record lines are open, write and close and nothing more: a lock test would cost a good part of the whole
    // append, once per record. A holder is still caught when the file is finished, and fileHoldsThisRun() notices
    // anyone who changed the file meanwhile, so the scanner is not erased either way.
    // Record lines skip this test too; a pipe or device that took them still fails fileHoldsThisRun at the end.
    FileStep step = FileStep::Ok;
    if (kind != LineKind::Record && ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_failure = notARegularFile(info.st_mode);
        return FileStep::Failed;
    }
    if (kind != LineKind::Record) {
        step = checkNoRecordLock(fd);
        if (step == FileStep::Ok)
            step = checkNoFlock(fd);
        // A lock is no error of the system's: no earlier failure's text may be taken for its reason.
        if (step == FileStep::Busy)
            m_failure.clear();
    }
    if (step == FileStep::Ok && kind == LineKind::Start) {
        if (::ftruncate(fd, 0) != 0)
            step = fail(errno);
        else
            m_sizeBeforeRun = 0;
    }
    if (step == FileStep::Ok && !m_sizeBeforeRun && ::fstat(fd, &info) == 0)
        m_sizeBeforeRun = info.st_size;
    if (step == FileStep::Ok && line) {
        // Line and CR LF in one call, without copying them together first. The system's words for a full disk or a
        // failing device go into the operator's message.
        const WriteResult result = writeAll(fd, *line, QByteArrayView("\r\n", 2));
        const qint64 written = result.written;
        if (!result.ok())
            step = fail(result.error);
        if (step == FileStep::Ok) {
            m_bytesWritten += written;
            m_written.addData(*line);
            m_written.addData(QByteArrayView("\r\n", 2));
        } else if (written > 0 && ::fstat(fd, &info) == 0) {
            // A line is in the file whole or not at all: a half line would glue itself to the next record. If even
            // this fails, the step already reports the loss.
            const int undone = ::ftruncate(fd, info.st_size - written);
            Q_UNUSED(undone);
        }
    }
    // Closing drops the flock. A close that reports an error may have lost buffered data (network file systems).
    if (const int error = closeReporting(fd); error != 0 && step == FileStep::Ok)
        step = fail(error);
    return step;
}

bool OutputFileWriter::fileHoldsThisRun(QString *why) const
{
    if (!m_sizeBeforeRun)
        return true;
    const auto differs = [why](const QString &what) {
        if (why)
            *why = what;
        return false;
    };
    const int fd = openWithoutWaiting(m_nativePath, O_RDONLY);
    if (fd < 0)
        return differs(DravonNotices::cannotReadBack(systemText(errno)));
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return differs(notARegularFile(info.st_mode));
    }
    if (info.st_size != *m_sizeBeforeRun + m_bytesWritten) {
        ::close(fd);
        return differs(DravonNotices::sizeDiffers(info.st_size, *m_sizeBeforeRun + m_bytesWritten));
    }
    // A program that rewrites a part in place leaves the size alone: only the bytes themselves tell.
    QCryptographicHash readBack(QCryptographicHash::Sha256);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 offset = *m_sizeBeforeRun;
    const qint64 end = offset + m_bytesWritten;
    while (offset < end) {
        const auto wanted = static_cast<size_t>(std::min<qint64>(chunk.size(), end - offset));
        const ssize_t n = ::pread(fd, chunk.data(), wanted, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return differs(DravonNotices::cannotReadBack(systemText(error)));
        }
        readBack.addData(QByteArrayView(chunk.constData(), n));
        offset += n;
    }
    ::close(fd);
    if (readBack.result() != m_written.result())
        return differs(DravonNotices::ContentDiffers);
    return true;
}
