#include "outputfilewriter.h"

#include "recordformatter.h"

#include <QFile>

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

int openRetrying(const char *path, int flags)
{
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool lockingUnsupported(int error)
{
    return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP;
}

// Linux programs guard a file with either record locks or flock, and the two families do not see each other, so
// both are tried. A file system without locking cannot tell us about other holders; the write goes ahead then.
FileStep lockForWriting(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int rc;
    do {
        rc = ::fcntl(fd, F_SETLK, &lock);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && !lockingUnsupported(errno))
        return errno == EACCES || errno == EAGAIN ? FileStep::Busy : FileStep::Failed;

    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && !lockingUnsupported(errno))
        return errno == EWOULDBLOCK ? FileStep::Busy : FileStep::Failed;
    return FileStep::Ok;
}

FileStep writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return stepForError(errno);
        }
        if (written == 0)
            return FileStep::Failed;
        data += written;
        size -= written;
    }
    return FileStep::Ok;
}

} // namespace

OutputFileWriter::OutputFileWriter(const DownloadConfig &config)
    : m_nativePath(config.OutputFile), m_appendToExisting(config.ExistingFileAction == "2")
{
    if (config.FileHeaderMode == "1")
        m_headerLine = characterLine(config.FileHeaderText);
    else if (config.FileHeaderMode == "2")
        m_headerLine = config.FileHeaderText;

    if (config.FileTerminatorMode == "1")
        m_terminatorLine = characterLine(config.FileTerminatorText);
    else if (config.FileTerminatorMode != "0")
        m_terminatorLine = config.FileTerminatorText;

    if (config.EndMessageEnabled != "0")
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
    const int fd = openRetrying(m_nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    return writeLine(m_headerLine ? std::optional<QByteArrayView>(*m_headerLine) : std::nullopt, true);
}

bool OutputFileWriter::appendRecordLine(QByteArrayView line)
{
    return writeLine(line, false) == FileStep::Ok;
}

FileStep OutputFileWriter::endOutputFile()
{
    if (m_terminatorLine) {
        const FileStep step = writeLine(*m_terminatorLine, false);
        if (step != FileStep::Ok)
            return step;
    }
    if (m_endMessageLine)
        return writeLine(*m_endMessageLine, false);
    return FileStep::Ok;
}

bool OutputFileWriter::syncToDisk()
{
    const int fd = openRetrying(m_nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);

    // A file created during this run is only safe once its directory entry is on disk too.
    const qsizetype slash = m_nativePath.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_nativePath.left(slash);
    const int folderFd = openRetrying(folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (folderFd < 0)
        return false;
    if (::fsync(folderFd) != 0 && errno != EINVAL)
        synced = false;
    ::close(folderFd);
    return synced;
}

FileStep OutputFileWriter::writeLine(std::optional<QByteArrayView> line, bool emptyFirst) const
{
    // No O_TRUNC: the file is emptied only after the locks show that nobody else holds it.
    const int fd = openRetrying(m_nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC);
    if (fd < 0)
        return stepForError(errno);

    FileStep step = lockForWriting(fd);
    if (step == FileStep::Ok && emptyFirst && ::ftruncate(fd, 0) != 0)
        step = stepForError(errno);
    if (step == FileStep::Ok && line) {
        QByteArray bytes;
        bytes.reserve(line->size() + 2);
        bytes.append(*line).append("\r\n", 2);
        const off_t sizeBefore = ::lseek(fd, 0, SEEK_END);
        step = writeAll(fd, bytes.constData(), bytes.size());
        if (step != FileStep::Ok && sizeBefore >= 0) {
            // A line is in the file whole or not at all: a half line would glue itself to the next record. If even
            // this fails, the step already reports the loss.
            const int undone = ::ftruncate(fd, sizeBefore);
            Q_UNUSED(undone);
        }
    }
    // Closing drops both locks. A close that reports an error may have lost buffered data (network file systems).
    if (::close(fd) != 0 && errno != EINTR && step == FileStep::Ok)
        step = stepForError(errno);
    return step;
}
