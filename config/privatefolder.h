// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Makes the folder and every missing folder above it private to the user (mode 0700), as the user's own
// configuration and state folders should be; folders already there stay as they are. True when the folder is there
// afterwards.
bool makePrivateFolder(const QString &folder);
