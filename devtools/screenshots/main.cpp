// SPDX-License-Identifier: GPL-3.0-or-later

#include "aboutwindow.h"
#include "chartcodes.h"
#include "chartwindow.h"
#include "configfile.h"
#include "fakebluez.h"
#include "form12.h"
#include "mainwindow.h"
#include "managerwindow.h"
#include "messagebox.h"
#include "scannerportswindow.h"
#include "scannersimulator.h"
#include "setupchecks.h"
#include "setupcheckwindow.h"
#include "splashwindow.h"
#include "systemview.h"
#include "uucplock.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// How long a window is given to reach the state a picture wants, and how often Dravon's bar is looked at.
constexpr int WaitLimitMs = 10000;
constexpr int ProgressPollMs = 20;

// Saves what the widget shows right now, after pending paints.
bool save(QWidget &widget, const QDir &out, const QString &name)
{
    QApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "suite-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The pictures must be the same on every machine and leave this one as it was: a home of the shots' own, empty, for
// every file the windows read or write (settings, ports.conf, logs, COM locks), and no bus of this machine. The
// charts' command codes come from setting-codes.conf, so the charts show them as a new user sees them: no file sets a
// code, so each command code is a cell marked "NOT SET" that names the file to write (a made-up code would be read by
// a scanner or a decoder as if it were real); the home is HOME too, so that the cells name the file as a user's charts
// do: ~/.config/zorvalinex/setting-codes.conf.
bool useOwnHome(const QTemporaryDir &config)
{
    const QString home = config.filePath(QStringLiteral("home"));
    const QString site = config.filePath(QStringLiteral("site"));
    const QString runtime = config.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(home + QStringLiteral("/.config")) || !QDir().mkpath(site) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        std::fprintf(stderr, "suite-screenshots: cannot make %s\n", qPrintable(config.path()));
        return false;
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(site));
    // No session bus: the user's would start the installed port service and show the shots' notifications. A
    // runtime folder without a bus in it, so that none is found there either.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    return true;
}

bool wizard(const QDir &out)
{
    // A fresh working folder: no kovwiz.cfg, so the wizard opens with its defaults.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    Form12 window({work.filePath(QStringLiteral("kovwiz.cfg"))});
    window.openForm();
    window.show();
    const bool ok = save(window, out, QStringLiteral("kestrum-form12"));
    QDir::setCurrent(before);
    return ok;
}

bool chart(const QDir &out, Chart which, const QString &name)
{
    ChartWindow window(which);
    window.show();
    return save(window, out, name);
}

bool about(const QDir &out)
{
    AboutWindow window;
    window.show();
    return save(window, out, QStringLiteral("about-cards"));
}

// Runs window events until the condition holds or ten seconds pass.
bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(WaitLimitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A working folder of its own and a scanner on a pseudo-terminal, as an operator's desk would have them.
class Desk
{
public:
    Desk() : m_before(QDir::currentPath())
    {
        QDir::setCurrent(m_work.path());
        QDir(m_work.path()).mkdir(QStringLiteral("locks"));
        UucpLock::useFolderForTests(m_work.filePath(QStringLiteral("locks")));
    }
    ~Desk() { QDir::setCurrent(m_before); }
    bool startScanner(const QStringList &options)
    {
        if (!m_scanner.start(options))
            return false;
        qputenv("SPP_PORTS_DIR", QFile::encodeName(m_scanner.portsDir()));
        return true;
    }
    QString path(const QString &name) const { return m_work.filePath(name); }
    ScannerSimulator &scanner() { return m_scanner; }

private:
    QTemporaryDir m_work;
    QString m_before;
    ScannerSimulator m_scanner;
};

bool dravonSplash(const QDir &out)
{
    SplashWindow window;
    window.show();
    return save(window, out, QStringLiteral("dravon-splash"));
}

// The download program half way through a download of stored scans.
bool dravon(const QDir &out)
{
    Desk desk;
    if (!desk.startScanner({QStringLiteral("--generate"), QStringLiteral("400"), QStringLiteral("--chunk"),
                            QStringLiteral("16"), QStringLiteral("--chunk-gap"), QStringLiteral("10")}))
        return false;
    DownloadConfig config = DownloadConfig::wizardDefaults();
    config.SplashScreen = "0";
    const QString cfg = desk.path(QStringLiteral("kovwiz.cfg"));
    if (!writeConfigFile(cfg, config))
        return false;
    QTemporaryDir backups;
    MainWindow window;
    DownloadRun run({cfg}, backups.path(), window);
    window.connectToRun(run);
    if (!run.startUp())
        return false;
    window.show();
    const auto *bar = window.findChild<QProgressBar *>(QStringLiteral("PB1"));
    // The download runs inside the window's own timer, so the picture is taken from a timer of ours that fires
    // while it runs; closing the window then stops the download as Esc would, and the scanner keeps its records.
    bool saved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        if (saved || bar->maximum() == 0 || bar->value() < bar->maximum() / 2)
            return;
        saved = save(window, out, QStringLiteral("dravon-scarico"));
        watch.stop();
        window.close();
    });
    watch.start(ProgressPollMs);
    QSignalSpy ended(&run, &DownloadRun::finished);
    waitUntil([&] { return !ended.isEmpty(); });
    return saved;
}

// Presses the button that opens a modal window and runs steps in that window before it is closed again.
bool inModalWindow(QPushButton *opener, const std::function<bool(QDialog &)> &steps)
{
    bool ok = false;
    QTimer::singleShot(0, opener, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ok = steps(*dialog);
            dialog->reject();
        }
    });
    opener->click();
    return ok;
}

QPushButton *buttonIn(const QWidget &window, const QString &caption)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// The manager connected to a scanner, and its two receiving windows with what the scanner sent.
bool manager(const QDir &out)
{
    Desk desk;
    if (!desk.startScanner({QStringLiteral("--record"), QStringLiteral("8001234567890"), QStringLiteral("--record"),
                            QStringLiteral("4006381333931"), QStringLiteral("--record"),
                            QStringLiteral("5012345678900"), QStringLiteral("--live"), QStringLiteral("9780201379624"),
                            QStringLiteral("--live"), QStringLiteral("8001234567890"), QStringLiteral("--live-burst"),
                            QStringLiteral("--live-on-signal")}))
        return false;
    ManagerWindow window;
    window.show();
    buttonIn(window, QStringLiteral("Connect"))->click();
    bool ok = save(window, out, QStringLiteral("tk4-mx-ric"));
    ok = inModalWindow(buttonIn(window, QStringLiteral("RX Data")),
                       [&](QDialog &rx) {
                           const auto *list = rx.findChild<QPlainTextEdit *>();
                           return desk.scanner().startLiveLines() &&
                                  waitUntil([&] { return list->toPlainText().count(QLatin1Char('\n')) >= 2; }) &&
                                  save(rx, out, QStringLiteral("tk4-mx-rx"));
                       }) &&
         ok;
    ok = inModalWindow(buttonIn(window, QStringLiteral("RX Memory data")),
                       [&](QDialog &rx1) {
                           const auto *list = rx1.findChild<QPlainTextEdit *>();
                           buttonIn(rx1, QStringLiteral("Download data"))->click();
                           return waitUntil([&] { return !list->toPlainText().isEmpty(); }) &&
                                  save(rx1, out, QStringLiteral("tk4-mx-rx1"));
                       }) &&
         ok;
    buttonIn(window, QStringLiteral("Disconnect"))->click();
    return ok;
}

const QString Wand = QStringLiteral("00:11:22:33:44:55");
const QString Spare = QStringLiteral("00:11:22:33:44:66");

// The machine Check set-up looks at in the picture: Dravon's settings as Kestrum saves them (COM 1) in a folder of
// the shot's own, no setting-codes.conf yet, bluetoothd as the fake answers, and empty folders for the ports, locks,
// udev and processes, so that nothing of this machine shows in the report.
SystemView shopComputer(const QTemporaryDir &root)
{
    SystemView view;
    for (const char *folder : {"dev", "lock", "udev", "proc", "comlocks"})
        QDir(root.path()).mkpath(QLatin1String(folder));
    view.ports = PortNaming::rfcomm(root.filePath(QStringLiteral("dev")));
    view.lockFolder = root.filePath(QStringLiteral("lock"));
    view.udevDataFolder = root.filePath(QStringLiteral("udev"));
    view.procFolder = root.filePath(QStringLiteral("proc"));
    view.comLockFolder = root.filePath(QStringLiteral("comlocks"));
    view.configLocations = {root.filePath(QStringLiteral("kovwiz.cfg"))};
    view.settingCodeFiles = {QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) +
                             QStringLiteral("/zorvalinex/setting-codes.conf")};
    view.portMap = PortMap::load();
    view.bluetooth = BluetoothView::read(QDBusConnection::systemBus());
    view.user.name = QStringLiteral("op");
    view.user.uid = static_cast<uint>(::getuid());
    view.groupName = [](uint gid) { return QString::number(gid); };
    return view;
}

// ports.conf with the shot's COM numbers while it lasts. The other shots reach their scanner through SPP_PORTS_DIR,
// which a ports.conf entry would come before.
class PortsFile
{
public:
    explicit PortsFile(const QByteArray &lines)
        : m_path(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/zorvalinex/ports.conf"))
    {
        QFile file(m_path);
        m_written = QDir().mkpath(QFileInfo(m_path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
                    file.write(lines) == lines.size();
    }
    ~PortsFile() { QFile::remove(m_path); }
    bool written() const { return m_written; }

private:
    QString m_path;
    bool m_written = false;
};

// "Scanner ports" on a shop's computer with two paired scanners, the first given COM 1 and just tested; then its
// window "Set-up check". bluetoothd is the tests' fake on the shots' own bus; it carries the link to the simulator.
bool scannerPorts(const QDir &out)
{
    FakeBluez bluez;
    QString why;
    if (!bluez.start(&why) || !bluez.addAdapter(QStringLiteral("hci0"), QStringLiteral("shop-pc")) ||
        !bluez.addScanner(Wand, QStringLiteral("Wand 7")) || !bluez.addScanner(Spare, QStringLiteral("Wand 8"))) {
        std::fprintf(stderr, "suite-screenshots: no fake bluetoothd: %s\n", qPrintable(why));
        return false;
    }
    ScannerSimulator scanner;
    if (!scanner.start({}) || !bluez.ok(QStringLiteral("SetScannerTty"), {Wand, scanner.devicePath()}))
        return false;
    const PortsFile ports("COM1 = 00:11:22:33:44:55\n");
    QTemporaryDir machine;
    if (!ports.written() ||
        !writeConfigFile(machine.filePath(QStringLiteral("kovwiz.cfg")), DownloadConfig::wizardDefaults()))
        return false;

    ScannerPortsWindow window;
    window.show();
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("scanners"));
    auto *test = window.findChild<QPushButton *>(QStringLiteral("Test"));
    auto *result = window.findChild<QLabel *>(QStringLiteral("testResult"));
    if (!table || !test || !result || !waitUntil([&] { return table->rowCount() == 2; }))
        return false;
    table->selectRow(0);
    // The test waits for the reply inside the click, running the window's events.
    test->click();
    bool ok =
        result->text().startsWith(QStringLiteral("Version")) && save(window, out, QStringLiteral("zorvalinex-ports"));
    if (!ok)
        std::fprintf(stderr, "suite-screenshots: Test said: %s\n", qPrintable(result->text()));

    window.close();

    // What Check set-up shows, with the shot's temporary folders named as the user's home would be, so that the
    // picture shows the paths a user sees.
    CheckReport report = SetupChecks::run(shopComputer(machine));
    const auto asUsersHome = [&machine](QString text) {
        return text.replace(QFile::decodeName(qgetenv("HOME")), QStringLiteral("/home/op"))
            .replace(machine.path(), QStringLiteral("/home/op"));
    };
    for (CheckReport::Section &section : report.sections) {
        for (Finding &finding : section.findings) {
            finding.text = asUsersHome(finding.text);
            for (QString &line : finding.fix)
                line = asUsersHome(line);
        }
    }
    SetupCheckWindow check;
    check.showReport(report);
    check.show();
    QApplication::processEvents();
    // As tall as the whole report, which a person would scroll through.
    const auto *text = check.findChild<QPlainTextEdit *>(QStringLiteral("report"));
    const int needed = (text->blockCount() + 2) * text->fontMetrics().lineSpacing() + 2 * text->frameWidth();
    check.resize(check.width(), check.height() + needed - text->height());
    return save(check, out, QStringLiteral("setup-check")) && ok;
}

} // namespace

// Takes a picture of every window of the suite for the documentation, the same on every run.
int main(int argc, char *argv[])
{
    // Before the application: nothing of Qt's may reach this machine's session bus first.
    const QTemporaryDir config;
    if (!config.isValid() || !useOwnHome(config))
        return 1;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a PNG of every window of the suite into FOLDER."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Where the pictures go."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // Absolute: the shots change the working folder.
    const QDir out(QDir(parser.positionalArguments().constFirst()).absolutePath());
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // Nobody is there to answer a message box.
    MessageBox::answerForTests();
    QString why;
    // The system bus too is the shots' own, where the fake bluetoothd of Scanner ports lives.
    if (!FakeBluez::useBus(&why)) {
        std::fprintf(stderr, "suite-screenshots: %s\n", qPrintable(why));
        return 1;
    }

    const std::function<bool()> shots[] = {
        [&] { return wizard(out); },
        [&] { return chart(out, Chart::WizardCommands, QStringLiteral("kestrum-soundc")); },
        [&] { return chart(out, Chart::Quantity, QStringLiteral("kestrum-soundf")); },
        [&] { return chart(out, Chart::ManagerCommands, QStringLiteral("tk4-mx-sound")); },
        [&] { return about(out); },
        [&] { return dravonSplash(out); },
        [&] { return dravon(out); },
        [&] { return manager(out); },
        [&] { return scannerPorts(out); },
    };
    bool ok = true;
    for (const auto &shot : shots)
        ok = shot() && ok;
    return ok ? 0 : 1;
}
