// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// What an append did: every byte, or how many before the system refused and why.
struct AppendResult
{
    qint64 written = 0;
    qint64 wanted = 0;
    QString reason;
    bool ok() const { return written == wanted && reason.isEmpty(); }
};

// The capture file DATA.TXT: no header, never truncated; it only grows by appends or is deleted. Each operation
// opens, writes and closes it.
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
    AppendResult append(const QByteArray &listText) const;
    // Errors, a missing file included, are ignored.
    void remove() const;

private:
    QString m_path;
};
