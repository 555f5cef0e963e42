// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "portservice.h"
#include "portsmessages.h"
#include "programname.h"
#include "scannerports.h"
#include "scannerportswindow.h"
#include "sppregistration.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTextStream>

#include <cstdio>

namespace {

// The session's port service: stays until a minute passes with no program holding a port.
int serve(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PortService service(QDBusConnection::sessionBus(), SppRegistration::forSystemBus());
    QObject::connect(&service, &PortService::idle, &app, &QCoreApplication::quit);
    QString why;
    if (!service.start(&why)) {
        QTextStream(stderr) << PortsMessages::cannotServe(why) << Qt::endl;
        return 1;
    }
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("zorvalinex-ports"));
    if (answerCommandLine(argc, argv, PortsMessages::Description))
        return 0;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments == QStringList{QStringLiteral("--serve")})
        return serve(argc, argv);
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
