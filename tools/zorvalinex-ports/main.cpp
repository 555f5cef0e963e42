// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "portsmessages.h"
#include "programname.h"
#include "scannerports.h"
#include "scannerportswindow.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("zorvalinex-ports"));
    if (answerCommandLine(argc, argv, PortsMessages::Description))
        return 0;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!arguments.isEmpty()) {
        // The verbs serve scripts and terminals: no display is opened for them.
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runVerb(arguments, out, err);
    }
    QApplication app(argc, argv);
    ScannerPortsWindow window;
    window.show();
    return app.exec();
}
