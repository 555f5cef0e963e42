// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// Where kovwiz.cfg is written and searched, in search order: the working directory first, so that a
// copy beside the program always wins, then the user's and the system's configuration folders, so that
// the download program finds a configuration whatever folder it is started in.
QStringList configLocations();
