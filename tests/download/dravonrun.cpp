// SPDX-License-Identifier: GPL-3.0-or-later

#include "dravonrun.h"

#include "configfile.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Hears every change that the window shows as a widget shown (a step's label, "Off Line", "On Line", a splash) or as
// a new caption, and calls back once the change has been made, at the run's next pause: a 20 ms poll alone would miss
// the short pauses of the tests.
class ChangeListener : public QObject
{
public:
    ChangeListener(const QWidget &window, std::function<void()> changed, std::function<void(QWidget &)> splash)
        : m_window(window), m_changed(std::move(changed)), m_splash(std::move(splash))
    {
        qApp->installEventFilter(this);
    }
    ~ChangeListener() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::WindowTitleChange) && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (type == QEvent::Show && widget->objectName() == QLatin1String("splash"))
                m_splash(*widget);
            else if (widget->window() == &m_window && !m_pending) {
                m_pending = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_pending = false;
                        m_changed();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget &m_window;
    std::function<void()> m_changed;
    std::function<void(QWidget &)> m_splash;
    bool m_pending = false;
};

} // namespace

DravonRun::DravonRun(CycleTiming runTiming) : config(DownloadConfig::wizardDefaults()), timing(runTiming)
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

    // As the program's main() puts them together.
    MainWindow window;
    DownloadRun program(locationsBefore + QStringList{cfg}, m_backup.path(), window, timing);
    window.connectToRun(program);
    current = &program;
    const auto forget = qScopeGuard([this] { current = nullptr; });
    bool shown = false;
    const auto observe = [&] {
        if (!shown)
            return;
        const QString caption = window.windowTitle();
        if (seenCaptions.isEmpty() || seenCaptions.last() != caption)
            seenCaptions << caption;
        const QString function = functionText(window);
        if (seenFunctions.isEmpty() || seenFunctions.last() != function)
            seenFunctions << function;
        if (const auto *offLine = window.findChild<QLabel *>(QStringLiteral("Label1")); offLine && offLine->isVisible())
            sawOffLine = true;
        if (watch)
            watch(window);
    };
    // The splash window runs its own event loop inside the start-up.
    const ChangeListener listener(window, observe, [&](QWidget &splash) {
        if (splashLines.isEmpty())
            for (const QLabel *line : splash.findChildren<QLabel *>())
                splashLines << line->text();
        if (onSplash)
            onSplash(splash);
    });
    const bool started = program.startUp();
    bool ended = false;
    if (!started) {
        exitStatus = program.exitStatus();
        ended = true;
    } else {
        QSignalSpy finished(&program, &DownloadRun::finished);
        shown = true;
        window.show();
        windowShown = true;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, observe);
        watcher.start(20);
        ended = finished.wait(timeoutMs) || !finished.isEmpty();
        watcher.stop();
        shown = false;
        if (ended)
            exitStatus = static_cast<ExitStatus>(finished.first().first().toInt());
    }
    summary = program.endSummary();
    notice = program.endNotice();
    messages = MessageBox::shownForTests();
    // Stopping the simulator lets it log every frame the program sent before the log is read.
    m_sim.stop();
    frames = m_sim.loggedFrames();
    QDir::setCurrent(m_previousDir);
    return ended;
}
