// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Saves both variables before they are overwritten, so the destructor can put back whatever the
// process had.
SettingFiles::SettingFiles() : m_oldHome(qgetenv("XDG_CONFIG_HOME")), m_oldDirs(qgetenv("XDG_CONFIG_DIRS"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("home"))));
    // The site folders go into one colon-separated XDG_CONFIG_DIRS value, site before second-site.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("site")) + QLatin1Char(':') +
                                                 m_root.filePath(QStringLiteral("second-site"))));
}

SettingFiles::~SettingFiles()
{
    qputenv("XDG_CONFIG_HOME", m_oldHome);
    qputenv("XDG_CONFIG_DIRS", m_oldDirs);
}

QString SettingFiles::path(Where where) const
{
    // Indexed by the Where value (User 0, Site 1, SecondSite 2), so this order must follow the
    // enum and match the folder names the constructor puts into the environment.
    static const char *const folders[] = {"home", "site", "second-site"};
    return m_root.filePath(QLatin1String(folders[where]) + QStringLiteral("/zorvalinex/") + SettingCodes::FileName);
}

bool SettingFiles::write(Where where, const QByteArray &content) const
{
    const QString file = path(where);
    // Creates any missing parent folders first; if that fails, nothing is written.
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    QFile out(file);
    // True only when the file opens, every byte is written and the flush succeeds; Truncate drops
    // what an earlier write left.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size() && out.flush();
}

// The backslash escapes stay as text in the file (the C++ "\\x1b" is four characters), so the
// settings loader must decode them into the raw bytes.
QByteArray everyCommandCode(const QString &symbology)
{
    const QByteArray word = symbology.toLatin1();
    return "# every code\n"
           "factory-default " +
           word +
           " = \\x1b%FD\\r\n"
           "default " +
           word +
           " = $DEF01\\r\\n\n"
           "bluetooth-spp " +
           word +
           " = %%BTSPP\\t1\n"
           "pairing " +
           word +
           " = ^PAIR\\x00\n"
           "real-time " +
           word +
           " = ~RT|\n"
           "inventory " +
           word + " = #INV=1\\\\\n";
}
