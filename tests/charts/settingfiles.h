// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "settingcodes.h"

#include <QByteArray>
#include <QTemporaryDir>

// A user's configuration folder and two site-wide ones in a temporary folder, with setting-codes.conf written
// where a row wants it. While it lives, XDG_CONFIG_HOME and XDG_CONFIG_DIRS point there, so the chart windows
// read these files and nothing of the machine's.
class SettingFiles
{
public:
    enum Where { User, Site, SecondSite };

    SettingFiles();
    ~SettingFiles();
    SettingFiles(const SettingFiles &) = delete;
    SettingFiles &operator=(const SettingFiles &) = delete;

    bool isValid() const { return m_root.isValid(); }
    // The setting-codes.conf of that folder.
    QString path(Where where) const;
    bool write(Where where, const QByteArray &content) const;
    // The files as the windows find them: the user's first.
    SettingCodes load() const { return SettingCodes::loadStandard(); }

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome;
    QByteArray m_oldDirs;
};

// Every command code set in one symbology (its word in setting-codes.conf), each payload different and with bytes a
// scanner's setting codes carry: escape, CR, LF, tab, a zero byte.
QByteArray everyCommandCode(const QString &symbology);
