// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <functional>

// fsync, with EINVAL (a file system that cannot sync this kind of file) taken as done.
bool syncDescriptor(int fd);
// Syncs the folder's list of entries, so that a file just created in it is still there after a power cut.
bool syncFolder(const QByteArray &folder, const std::function<bool(int)> &sync = syncDescriptor);
// The folder part of a path: "." for a bare name, "/" for a name right under the root.
QByteArray folderOf(const QByteArray &path);
