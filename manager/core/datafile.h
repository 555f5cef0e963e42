// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "fileio.h"

#include <QByteArray>
#include <QString>

// What an append did: every byte, or how far it got and why it stopped.
struct AppendResult
{
    qint64 written = 0; // bytes the file took before the system refused the rest
    qint64 wanted = 0;
    int error = 0;                     // the system's error number
    FileKind kind = FileKind::Regular; // what stands at the path instead of a regular file
    bool undone = false;               // the bytes written were cut off again: the file is as it was before
    bool ok() const { return written == wanted && error == 0 && kind == FileKind::Regular; }
};

// The capture file DATA.TXT: no header; it only grows by whole appends or is deleted. Each operation opens, writes
// and closes it.
class DataFile
{
public:
    explicit DataFile(QString path);
    // DATA.TXT in the working directory, as a full path.
    static QString inWorkingDirectory();

    QString path() const { return m_path; }
    // What an append of the list adds: the list less a final line feed, then CR LF. Received lines (ending CR LF)
    // thus end CR CR LF, and a list that ends in anything else loses nothing.
    static QByteArray appendedBytes(const QByteArray &listText);
    // All or nothing: on a short write the file is cut back to its old size, so no half line is ever left. Only a
    // regular file is written; a named pipe, a device or a socket of that name fails, and nothing waits on one.
    AppendResult append(const QByteArray &listText) const;
    // Errors, a missing file included, are ignored.
    void remove() const;

private:
    QString m_path;
};
