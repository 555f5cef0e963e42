// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace TestFiles {

// kovwiz.cfg as the wizard writes it right after "Reset Default", byte for byte. A literal, so that no test
// compares the writer with itself.
inline const QByteArray ResetConfigFile = "\"OUTPUT.TXT\"\r\n"
                                          "\"0\",\"\"\r\n"
                                          "\"NONE\",\"124\",\"124\",\"124\",\"124\"\r\n"
                                          "\"0\",\"\"\r\n"
                                          "1,\"<EOT>\"\r\n"
                                          "\"Com-1\",\"9600\"\r\n"
                                          "\"0\"\r\n"
                                          "\"1\"\r\n"
                                          "\"0\"\r\n"
                                          "\"0\"\r\n"
                                          "\"VARIABLE\",\"NONE\",\"VARIABLE\",\"NONE\"\r\n"
                                          "\"N\",\"N\"\r\n"
                                          "\"0\"\r\n"
                                          "\"0\"\r\n";

// The file's bytes; "<missing>" when it cannot be read, so that a missing file never equals an empty one.
QByteArray read(const QString &path);
// Creates or replaces the file with exactly these bytes.
bool write(const QString &path, const QByteArray &bytes);
// A named pipe at path, as another program could leave one where a file is expected.
bool makeFifo(const QString &path);
// The path with every link resolved, e.g. the pseudo-terminal behind a simulator's COM link; empty when missing.
QString realPath(const QString &path);

// A real full disk: a small tmpfs of its own mounted on folder, in a mount namespace private to this test process,
// holding these files (name and bytes) and then filled up to its last page. Empty when it is there; otherwise why this
// machine cannot have one (it needs root and mount namespaces), and the row that wanted it skips: the tests with a
// filled-up seam still guard the fault.
QString mountFullDisk(const QString &folder, const QList<std::pair<QString, QByteArray>> &files = {});
void unmountDisk(const QString &folder);

} // namespace TestFiles

// Opens the far end of a named pipe after a grace period, from a thread of its own, so that code that wrongly waits
// in open() on the pipe comes back and the test fails instead of hanging until its time-out. As reader it keeps
// reading until destroyed (a writer freed this way must not die of a broken pipe); as writer it closes at once,
// which gives a freed reader an end of file. As writer, rescued() tells whether a reader was waiting on the pipe; as
// reader, whether the grace period ran out while the test was still at the pipe.
class FifoRescue
{
public:
    enum class End { Reader, Writer };

    FifoRescue(const QString &path, End end, int afterMs = 3000);
    ~FifoRescue();
    FifoRescue(const FifoRescue &) = delete;
    FifoRescue &operator=(const FifoRescue &) = delete;

    bool rescued() const { return m_rescued; }

private:
    void run(int afterMs);

    QByteArray m_path;
    End m_end;
    std::atomic<bool> m_rescued = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};
