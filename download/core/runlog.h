// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The summary lines of past runs, newest last, so that an operator can look back at yesterday's downloads. Only a
// convenience: a log that cannot be written is skipped and never changes how a run ends.
class RunLog
{
public:
    // folder: where dravon.log lives; it keeps the newest `keep` lines.
    explicit RunLog(QString folder, int keep = 1000);
    // $XDG_STATE_HOME/zorvalinex (default ~/.local/state/zorvalinex).
    static QString defaultFolder();
    QString path() const;

    // Appends the line after its time stamp, making the folder private when missing, then cuts the log back to its
    // newest lines. False when the line could not be written.
    bool append(const QString &line, const QDateTime &when = QDateTime::currentDateTime());

    // ISO 8601 with the offset from UTC, e.g. 2025-03-04T09:30:15+01:00: the local time the operator remembers.
    static QString stamp(const QDateTime &when);

private:
    void trim() const;

    QString m_folder;
    int m_keep;
};
