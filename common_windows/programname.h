// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Names a program of the suite for the desktop, before its application object exists. The name becomes the class
// of its windows (X11 WM_CLASS, the StartupWMClass of its desktop entry) whatever the file it was started from is
// called; the name in lower case is its desktop entry's file name, which Wayland takes as the application's id.
void nameProgram(const QString &name);
