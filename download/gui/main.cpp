// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "configlocations.h"
#include "dravonmessages.h"
#include "endnotifier.h"
#include "instanceslot.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "programname.h"
#include "rawbackup.h"
#include "runlog.h"
#include "runtimefolder.h"
#include "stopsignals.h"
#include "windowplacement.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    nameProgram(QStringLiteral("Dravon"));
    if (answerCommandLine(argc, argv, DravonMessages::Help))
        return 0;
    // The desktop session may end in the middle of a run: from here on its SIGTERM or SIGHUP ends the run as Esc does.
    StopSignals::catchSignals();
    QApplication app(argc, argv);
    // A scheduled run (the systemd user units in packaging/systemd/) has nobody to answer a box: each is written to
    // standard error, which goes to the journal, and answered at once, so that the run ends as the box would end it.
    if (qEnvironmentVariableIntValue("DRAVON_UNATTENDED") == 1)
        MessageBox::answerUnattended();
    StopSignals stopSignals;
    MainWindow window;
    // Two jobs downloading at once open side by side, not one exactly over the other.
    const InstanceSlot copy(suiteRuntimeFolder() + QStringLiteral("/copies"), QStringLiteral("Dravon"));
    centreOnOpener(&window, nullptr);
    cascadeCopy(&window, copy.number());
    DownloadRun run(configLocations(), RawBackup::defaultFolder(), window);
    window.connectToRun(run);
    QObject::connect(&stopSignals, &StopSignals::arrived, &run, &DownloadRun::stopBySystem);
    const auto tellWhatHappened = [&] {
        const QString summary = run.endSummary();
        std::fprintf(stderr, "%s\n", qPrintable(summary));
        RunLog(RunLog::defaultFolder()).append(summary);
        // Only when there is something to tell: at logout the session bus may be on its way out.
        if (const EndNotice notice = run.endNotice(); notice.wanted())
            EndNotifier(QDBusConnection::sessionBus()).post(notice);
    };
    if (!run.startUp()) {
        tellWhatHappened();
        return static_cast<int>(run.exitStatus());
    }
    QObject::connect(&run, &DownloadRun::finished, &app, [&](int code) {
        tellWhatHappened();
        app.exit(code);
    });
    window.show();
    // Without a window manager nobody else gives us the keyboard, and Esc must work.
    window.activateWindow();
    return app.exec();
}
