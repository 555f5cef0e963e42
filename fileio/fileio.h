// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <sys/types.h>

// ::open, tried again when a signal interrupts it: -1 with errno on failure. O_CLOEXEC is always added.
int openRetrying(const QByteArray &path, int flags, mode_t mode = 0666);

// What stands at a path where a regular file is expected.
enum class FileKind { Regular, Pipe, Device, Folder, Other };
FileKind fileKindOf(mode_t mode);

// A file opened to be written: the descriptor, or why there is none.
struct OpenedFile
{
    int fd = -1;
    int error = 0;                     // the system's error number, when the open itself failed
    FileKind kind = FileKind::Regular; // what stands there instead of a regular file
    bool ok() const { return fd >= 0; }
};
// Opens without ever waiting (a named pipe without a reader would hold the program for ever, a device might too)
// and keeps the descriptor only for a regular file.
OpenedFile openRegularFile(const QByteArray &path, int flags, mode_t mode = 0666);

// What a write did: every byte, or how many reached the file before the system refused the rest.
struct WriteResult
{
    qint64 written = 0;
    int error = 0; // 0 when every byte was written
    bool ok() const { return error == 0; }
};
// Writes every byte of first and then second, however many calls the system needs.
WriteResult writeAll(int fd, QByteArrayView first, QByteArrayView second = {});

// Closes the descriptor: 0, or the error the close reports (some file systems report a failed write only here).
int closeReporting(int fd);

// fsync, with EINVAL (a file system that cannot sync this kind of file) taken as done.
bool syncDescriptor(int fd);
// Syncs the folder's list of entries, so that a file just created in it is still there after a power cut.
bool syncFolder(const QByteArray &folder, const std::function<bool(int)> &sync = syncDescriptor);
// The folder part of a path: "." for a bare name, "/" for a name right under the root.
QByteArray folderOf(const QByteArray &path);

// Creates or replaces the file with exactly these bytes. They are written aside in the same folder, synced, and
// renamed into place only once every one of them is on disk: a reader never sees half a file, and a good file is
// never replaced by a short one. A link is followed to the file it names; a file replaced keeps its permissions.
// 0, or the system's error.
int replaceFile(const QString &path, QByteArrayView bytes);

// Creates the file only where nothing stands yet (not even a link, which is never followed), with exactly these
// bytes: the way to claim a name that others claim the same way, such as a lock file. A file that could not be
// written whole is removed again. 0, or the system's error (EEXIST when the name is taken).
int createNewFile(const QByteArray &path, QByteArrayView bytes, mode_t mode = 0666);

// The system's words for an error number.
QString systemText(int error);

// Tests: every write through writeAll fails with ENOSPC once `bytes` more bytes went through, as on a disk that is
// full then; a negative number gives the disk its room back.
void setDiskRoomForTests(qint64 bytes);
