#pragma once

#include <QByteArray>
#include <QString>

// Keeps the bytes exactly as the scanner sent them, so that records can still be recovered after the scanner
// was erased, e.g. when a fixed length chosen by mistake cut the codes in the output file.
class RawBackup
{
public:
    // folder: where the dated copies go; the newest `keep` copies are kept.
    explicit RawBackup(QString folder, int keep = 100);
    // $XDG_DATA_HOME/zorvalinex/raw (the user's data folder).
    static QString defaultFolder();

    // Writes the bytes to a new dated file and syncs it to disk; false when that failed.
    bool save(const QByteArray &bytes);
    QString savedPath() const { return m_savedPath; }

private:
    void removeOldCopies() const;

    QString m_folder;
    int m_keep;
    QString m_savedPath;
};
