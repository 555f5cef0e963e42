#include "dravonrun.h"

#include "configfile.h"
#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

DravonRun::DravonRun() : config(DownloadConfig::wizardDefaults())
{
    m_previousDir = QDir::currentPath();
}

DravonRun::~DravonRun()
{
    QDir::setCurrent(m_previousDir);
}

QByteArray DravonRun::outputBytes() const
{
    QFile file(m_work.filePath(QFile::decodeName(config.OutputFile)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool DravonRun::outputExists() const
{
    return QFile::exists(m_work.filePath(QFile::decodeName(config.OutputFile)));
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

    MainWindow window({cfg}, m_backup.path());
    bool ended = false;
    if (!window.startUp()) {
        exitCode = window.exitCode();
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
            exitCode = finished.first().first().toInt();
    }
    messages = MessageBox::shownForTests();
    // Let the simulator log the last frame before reading its log.
    QTest::qWait(100);
    frames = m_sim.loggedFrames();
    QDir::setCurrent(m_previousDir);
    return ended;
}
