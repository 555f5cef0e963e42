// SPDX-License-Identifier: GPL-3.0-or-later

#include "privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

bool makePrivateFolder(const QString &folder)
{
    // A relative path is made absolute and cleaned first, so "a/../b" under /home/u gives the
    // parts home, u and b.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Component by component, so that every folder made here is private.
    QString path;
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
    // mkdir's result is ignored: a folder already there fails with EEXIST and keeps its mode, and
    // only this check decides the answer.
    return QFileInfo(clean).isDir();
}

bool isOwnPrivateFolder(const QString &folder)
{
    struct stat info = {};
    // lstat, so a link to a folder fails S_ISDIR; the 077 mask fails the check on any group or
    // other permission bit.
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}
