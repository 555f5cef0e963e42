// SPDX-License-Identifier: GPL-3.0-or-later

#include "dravonrun.h"

#include "configfile.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

DravonRun::DravonRun() : config(DownloadConfig::wizardDefaults())
{
    m_previousDir = QDir::currentPath();
    UucpLock::useFolderForTests(m_locks.path());
    // No run may reach the user's session bus and its notification service, even outside ctest: this socket never
    // exists.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_locks.filePath(QStringLiteral("no-bus"))));
}

DravonRun::~DravonRun()
{
    QDir::setCurrent(m_previousDir);
}

QString DravonRun::outputPath() const
{
    return QDir(m_work.path()).absoluteFilePath(QFile::decodeName(config.OutputFile));
}

QByteArray DravonRun::outputBytes() const
{
    const QByteArray bytes = TestFiles::read(outputPath());
    return bytes == "<missing>" ? QByteArray() : bytes;
}

bool DravonRun::outputExists() const
{
    return QFile::exists(outputPath());
}

QString DravonRun::functionText(const MainWindow &window)
{
    for (const QLabel *step : window.findChildren<QLabel *>(QStringLiteral("Label6")))
        if (step->isVisibleTo(&window))
            return step->text();
    return {};
}

bool DravonRun::run(const QStringList &simulatorOptions, int timeoutMs)
{
    if (!m_sim.start(simulatorOptions))
        return false;
    qputenv("SPP_PORTS_DIR", QFile::encodeName(m_sim.portsDir()));
    const QString cfg = m_work.filePath(QStringLiteral("kovwiz.cfg"));
    if (!writeConfigFile(cfg, config))
        return false;
    // The output file name is relative to the working directory, as for the operator.
    QDir::setCurrent(m_work.path());
    MessageBox::answerForTests(answers);
    if (beforeStartUp)
        beforeStartUp();

    MainWindow window(locationsBefore + QStringList{cfg}, m_backup.path());
    // The splash window runs its own event loop inside the start-up.
    QTimer splashWatcher;
    QObject::connect(&splashWatcher, &QTimer::timeout, [&] {
        for (const QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("splash") && top->isVisible() && splashLines.isEmpty()) {
                for (const QLabel *line : top->findChildren<QLabel *>())
                    splashLines << line->text();
            }
        }
    });
    splashWatcher.start(20);
    const bool started = window.startUp();
    splashWatcher.stop();
    bool ended = false;
    if (!started) {
        exitStatus = static_cast<ExitStatus>(window.exitCode());
        ended = true;
    } else {
        QSignalSpy finished(&window, &MainWindow::finished);
        window.show();
        windowShown = true;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const QString caption = window.windowTitle();
            if (seenCaptions.isEmpty() || seenCaptions.last() != caption)
                seenCaptions << caption;
            const QString function = functionText(window);
            if (seenFunctions.isEmpty() || seenFunctions.last() != function)
                seenFunctions << function;
            if (const auto *offLine = window.findChild<QLabel *>(QStringLiteral("Label1"));
                offLine && offLine->isVisible())
                sawOffLine = true;
            if (watch)
                watch(window);
        });
        watcher.start(20);
        ended = finished.wait(timeoutMs) || !finished.isEmpty();
        watcher.stop();
        if (ended)
            exitStatus = static_cast<ExitStatus>(finished.first().first().toInt());
    }
    summary = window.endSummary();
    notice = window.endNotice();
    messages = MessageBox::shownForTests();
    // Stopping the simulator lets it log every frame the program sent before the log is read.
    m_sim.stop();
    frames = m_sim.loggedFrames();
    QDir::setCurrent(m_previousDir);
    return ended;
}
