// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The user's runtime folder: $XDG_RUNTIME_DIR, or without a session's (a cron job, su, a bare ssh login) a folder of
// the user's own in the temporary folder, named as Qt names its own fallback. Whether it may be trusted is the
// caller's check (isOwnPrivateFolder).
QString userRuntimeFolder();
// True when XDG_RUNTIME_DIR is not set and userRuntimeFolder() is the fallback.
bool runtimeFolderIsFallback();
// The suite's folder in it, for its locks.
QString suiteRuntimeFolder();
// Makes the folder (mode 0700) when missing; true when it is then a folder of this user's that nobody else may
// enter, never a link.
bool ensureOwnPrivateFolder(const QString &folder);
