// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "configlocations.h"
#include "endnotifier.h"
#include "mainwindow.h"
#include "programname.h"
#include "rawbackup.h"
#include "runlog.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("Dravon"));
    if (answerCommandLine(argc, argv,
                          QStringLiteral("Downloads the scans stored on a Bluetooth SPP barcode scanner into the "
                                         "output file that kovwiz.cfg describes, and ends by itself.")))
        return 0;
    QApplication app(argc, argv);
    MainWindow window(configLocations(), RawBackup::defaultFolder());
    const auto tellWhatHappened = [&] {
        const QString summary = window.endSummary();
        std::fprintf(stderr, "%s\n", qPrintable(summary));
        RunLog(RunLog::defaultFolder()).append(summary);
        EndNotifier(QDBusConnection::sessionBus()).post(window.endNotice());
    };
    if (!window.startUp()) {
        tellWhatHappened();
        return window.exitCode();
    }
    QObject::connect(&window, &MainWindow::finished, &app, [&](int code) {
        tellWhatHappened();
        app.exit(code);
    });
    window.show();
    // Without a window manager nobody else gives us the keyboard, and Esc must work.
    window.activateWindow();
    return app.exec();
}
