#include "configlocations.h"
#include "form12.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Form12 window(configLocations());
    window.openForm();
    window.show();
    // Without a window manager nobody else gives us the keyboard.
    window.activateWindow();
    return app.exec();
}
