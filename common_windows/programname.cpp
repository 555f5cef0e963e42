// SPDX-License-Identifier: GPL-3.0-or-later

#include "programname.h"

#include <QGuiApplication>

void nameProgram(const QString &name)
{
    QCoreApplication::setApplicationName(name);
    // The desktop file name is the lower-cased name, e.g. "MyApp" gives "myapp".
    QGuiApplication::setDesktopFileName(name.toLower());
}
