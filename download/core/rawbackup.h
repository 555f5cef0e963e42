// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Keeps the bytes exactly as the scanner sent them, so that records can still be recovered after the scanner
// was erased, e.g. when a fixed length chosen by mistake cut the codes in the output file.
class RawBackup
{
public:
    // folder: where the copies go; the newest `keep` copies are kept.
    explicit RawBackup(QString folder, int keep = 100);
    // $XDG_DATA_HOME/zorvalinex/raw (the user's data folder).
    static QString defaultFolder();

    // Writes the bytes to a new file named by the UTC time and syncs it and its folder to disk, then prunes the
    // oldest copies (never the one just written); false when the copy is not safely on disk.
    bool save(const QByteArray &bytes);
    QString savedPath() const { return m_savedPath; }
    // Why the last save failed, in the system's words.
    QString failure() const { return m_failure; }

    // Tests: every fsync of a file or folder goes through sync instead, to see what is synced or to make it fail.
    void setSyncForTests(std::function<bool(int fd)> sync) { m_sync = std::move(sync); }

private:
    QString newCopyPath() const;
    bool writeAndSync(const QString &path, const QByteArray &bytes);
    void removeOldCopies() const;

    QString m_folder;
    int m_keep;
    QString m_savedPath;
    QString m_failure;
    std::function<bool(int fd)> m_sync;
};
