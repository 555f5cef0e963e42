// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// A desktop menu entry that starts Dravon in a job folder (its kovwiz.cfg, its output file), so that a second job
// needs no terminal: the desktop starts programs in the home folder, and this entry's working folder is the job's.
// One entry per folder, named after it; nothing outside the folder's own path goes into the entry.
class JobMenuEntry
{
public:
    // folder: the job folder; applications: the user's menu folder ($XDG_DATA_HOME/applications).
    JobMenuEntry(const QString &folder, const QString &applications);

    // The entry's file: one name per folder, so that a folder never gets two entries.
    QString path() const;
    bool exists() const;
    // The menu's name for the job: "Dravon (<folder's name>)".
    QString name() const;
    // dravonProgram: the program to start, by name or absolute path.
    QByteArray contents(const QString &dravonProgram) const;
    // Writes the entry whole (making the menu folder when missing); 0, or the system's error.
    int write(const QString &dravonProgram) const;

    // Desktop entry escapes (the escapes of a "string" value, and Exec's quoting).
    static QString escapeString(const QString &value);
    static QString quoteExecArgument(const QString &argument);

private:
    QString m_folder;
    QString m_applications;
};
