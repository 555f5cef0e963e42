// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "configlocations.h"
#include "form12.h"
#include "kestrummessages.h"
#include "programname.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("Kestrum"));
    if (answerCommandLine(argc, argv, KestrumMessages::Description))
        return 0;
    QApplication app(argc, argv);
    Form12 window(configLocations());
    window.openForm();
    window.show();
    // Without a window manager nobody else gives us the keyboard.
    window.activateWindow();
    return app.exec();
}
