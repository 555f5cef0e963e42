// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Makes the folder and every missing folder above it private to the user (mode 0700), as the user's own
// configuration and state folders should be; folders already there stay as they are. True when the folder is there
// afterwards.
bool makePrivateFolder(const QString &folder);

// Whether the folder is a real folder (not a link to one) that this user owns and nobody else may enter: what a
// folder in a shared place (the temporary folder, an inherited XDG_RUNTIME_DIR) must be before anything of ours
// goes in.
bool isOwnPrivateFolder(const QString &folder);
