#include "managerwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TK4-MX"));
    ManagerWindow window;
    window.show();
    window.centreOnScreen();
    // Without a window manager nobody else gives us the keyboard.
    window.activateWindow();
    return app.exec();
}
