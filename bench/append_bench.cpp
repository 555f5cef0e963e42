// SPDX-License-Identifier: GPL-3.0-or-later

// What one output line costs on disk. Dravon opens, appends and closes the output file for every record, so at
// full link speed this is most of the per-record work. Besides OutputFileWriter itself, the bare append is timed
// with the lock tests it could add, to show what each would cost per line.
//
// Usage: append_bench [lines]   (writes into a fresh temporary folder, removed afterwards)

#include "downloadconfig.h"
#include "outputfilewriter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

QList<QByteArray> sampleLines()
{
    QList<QByteArray> lines;
    for (int i = 0; i < 1000; ++i)
        lines.append("8001234" + QByteArray::number(100000 + i) + QByteArray(2 + i % 11, 'A') + '|');
    return lines;
}

// The bare minimum of an open-append-close per line, with the optional extra steps Dravon takes.
struct Steps
{
    bool posixLock = false;
    bool flockLock = false;
    bool sizeBefore = false;
};

bool plainAppend(const QByteArray &path, const QByteArray &line, Steps steps)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (steps.posixLock) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &lock);
    }
    if (steps.flockLock)
        ::flock(fd, LOCK_EX | LOCK_NB);
    if (steps.sizeBefore)
        ::lseek(fd, 0, SEEK_END);
    QByteArray bytes;
    bytes.reserve(line.size() + 2);
    bytes.append(line).append("\r\n", 2);
    const bool ok = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// Each variant starts from a missing file, as a download that overwrites does.
void measure(const char *label, const QString &path, int count, const std::function<bool(int)> &append,
             const std::function<void()> &prepare = {})
{
    QFile::remove(path);
    if (prepare)
        prepare();
    QElapsedTimer timer;
    timer.start();
    int failed = 0;
    for (int i = 0; i < count; ++i)
        failed += append(i) ? 0 : 1;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("append %-30s lines=%d seconds=%.4f lines_per_s=%.0f us_per_line=%.2f failed=%d\n", label, count,
                seconds, count / seconds, seconds * 1e6 / count, failed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (count <= 0) {
        std::fprintf(stderr, "append_bench: the line count must be positive\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "append_bench: no temporary folder\n");
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("OUTPUT.TXT"));
    const QByteArray nativePath = QFile::encodeName(path);
    const QList<QByteArray> lines = sampleLines();

    DownloadConfig config;
    config.OutputFile = nativePath;
    config.FileHeaderMode = "0";
    config.FileTerminatorMode = "0";
    config.EndMessageEnabled = "0";
    config.ExistingFileAction = ExistingFileCode::Overwrite;
    OutputFileWriter writer(config);

    measure("OutputFileWriter", path, count, [&](int i) { return writer.appendRecordLine(lines[i % lines.size()]); });
    measure("open+write+close", path, count,
            [&](int i) { return plainAppend(nativePath, lines[i % lines.size()], {}); });
    const auto appendWith = [&](Steps extras) {
        return [&, extras](int i) { return plainAppend(nativePath, lines[i % lines.size()], extras); };
    };
    measure("  + fcntl lock", path, count, appendWith({true, false, false}));
    measure("  + fcntl and flock", path, count, appendWith({true, true, false}));
    measure("  + fcntl, flock and lseek", path, count, appendWith({true, true, true}));
    // What one open file for the whole download would cost, for comparison only.
    int fd = -1;
    measure(
        "write only (file kept open)", path, count,
        [&](int i) {
            QByteArray bytes = lines[i % lines.size()];
            bytes.append("\r\n", 2);
            return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
        },
        [&] { fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666); });
    ::close(fd);
    return 0;
}
