// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "configlocations.h"
#include "form12.h"
#include "kestrummessages.h"
#include "programname.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("Kestrum"));
    if (answerCommandLine(argc, argv, KestrumMessages::Description))
        return 0;
    QApplication app(argc, argv);
    Form12 window(configLocations());
    // Dravon beside this program (the package's or ~/.local's bin), so that the entry works whatever the menu's PATH.
    const QString besideUs = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Dravon"));
    window.offerJobMenuEntries(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
                               QFileInfo(besideUs).isExecutable() ? besideUs : QStringLiteral("Dravon"));
    window.openForm();
    window.show();
    // Without a window manager nobody else gives us the keyboard.
    window.activateWindow();
    return app.exec();
}
