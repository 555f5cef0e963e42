// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartsymbol.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A command code as a setting file gives it.
struct SettingCode
{
    QByteArray payload;
    Symbology symbology = Symbology::QrCode;
    QString file; // the file that set it
    int line = 0;
};

// A line of a setting file that was not taken, and why; line 0 stands for the whole file.
struct SettingCodeProblem
{
    QString file;
    int line = 0;
    QString reason;
};

// The scanner's command codes for the charts, read from setting-codes.conf: the user's file and the site-wide
// ones, the user's entry winning per code. A malformed line is passed over and kept with its reason, so that the
// set-up check can name it; whatever no file sets stays unset.
class SettingCodes
{
public:
    static inline const QString FileName = QStringLiteral("setting-codes.conf");

    // $XDG_CONFIG_HOME/zorvalinex/setting-codes.conf, then zorvalinex/setting-codes.conf in each folder of
    // $XDG_CONFIG_DIRS: the first that sets a code gives it.
    static QStringList standardFiles();
    // Reads the files, the most important first; a file that does not exist sets nothing.
    static SettingCodes load(const QStringList &files);
    static SettingCodes loadStandard() { return load(standardFiles()); }

    // The code a key names, when a file sets it.
    std::optional<SettingCode> code(const QString &key) const;
    const QList<SettingCodeProblem> &problems() const { return m_problems; }
    // The files searched, the most important first; the first is where the user sets a code.
    const QStringList &files() const { return m_files; }

private:
    void readFile(const QString &path);
    void readLine(const QString &path, int number, QByteArray line, QHash<QString, int> &setHere);

    QStringList m_files;
    QHash<QString, SettingCode> m_codes;
    QList<SettingCodeProblem> m_problems;
};

// A path for people to read: the home folder as "~".
QString homeShortPath(const QString &path);
