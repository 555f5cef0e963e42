// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "managermessages.h"
#include "managerwindow.h"
#include "programname.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("TK4-MX"));
    if (answerCommandLine(argc, argv, ManagerMessages::Description))
        return 0;
    QApplication app(argc, argv);
    ManagerWindow window;
    window.show();
    window.centreOnScreen();
    // Without a window manager nobody else gives us the keyboard.
    window.activateWindow();
    return app.exec();
}
