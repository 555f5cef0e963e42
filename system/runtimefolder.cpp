// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtimefolder.h"

#include "privatefolder.h"
#include "useraccount.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

QString userRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    // The display name falls back to the uid, so an account the database does not know, uid 1000,
    // gives <temp>/runtime-1000.
    return QDir::tempPath() + QStringLiteral("/runtime-") + currentUserAccount().displayName();
}

bool runtimeFolderIsFallback()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty();
}

QString suiteRuntimeFolder()
{
    return userRuntimeFolder() + QStringLiteral("/zorvalinex");
}

// mkdir's result is ignored: an existing folder keeps its mode, and isOwnPrivateFolder alone
// decides.
bool ensureOwnPrivateFolder(const QString &folder)
{
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isOwnPrivateFolder(folder);
}
