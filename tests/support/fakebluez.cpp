// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakebluez.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>

namespace {

// The well-known name the fake owns. start() waits for it to appear, end() waits for it to
// disappear, and every call into the fake is addressed to it.
const QString BusName = QStringLiteral("org.bluez");
const QString MockInterface = QStringLiteral("org.bluez.Mock");
// Qt's connectToBus hands back the existing connection when one of this name is already open, so
// every control() call shares one link to the private bus.
const QString ControlConnection = QStringLiteral("fake-bluez-control");

// Neither the bus nor the fake may outlive the test program, however it ends.
void endWithParent(QProcess &process)
{
    // The modifier runs in the child between fork and exec, so the death signal is set in the
    // child itself and SIGTERM reaches it when this test process goes away.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// dbus-python, gi and dbusmock are Debian packages: take Debian's interpreter, not one a version manager put first.
QString python()
{
    // /usr/bin is searched first, and the PATH search is used only when that finds nothing. If
    // both come back empty, start() reports python3 as missing.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// Owns a dbus-daemon and its config and socket in a temporary folder. An empty address means
// startup failed, and error then holds the reason.
struct PrivateBus
{
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QString error;

    PrivateBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Each failure returns with address left empty, which is the signal useBus() checks.
        if (program.isEmpty()) {
            error = QStringLiteral("dbus-daemon is missing: run scripts/install-deps.sh");
            return;
        }
        // A configuration of our own: no service files, so nothing on this machine is started on the bus.
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            error = config.errorString();
            return;
        }
        // The policy lets anyone send to, receive from and own any name, so the fake and the code
        // under test can both claim names. The socket sits inside the temporary folder.
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>system</type><auth>EXTERNAL</auth><listen>unix:path=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(dir.filePath(QStringLiteral("bus")))
                         .toUtf8());
        config.close();
        // Set before start() so that the modifier applies to this launch.
        endWithParent(daemon);
        // --nofork keeps the daemon as this QProcess child so it dies with us. --print-address=1
        // writes the listening address to stdout, which the loop below reads.
        daemon.start(program, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        // The address is printed once the bus listens.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
        }
        // If no line arrived within the waits, readLine gives an empty result and the daemon's
        // stderr becomes the error.
        address = QString::fromUtf8(daemon.readLine().trimmed());
        if (address.isEmpty())
            error =
                QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(daemon.readAllStandardError());
    }
};

// Built on first use, so the daemon starts only when useBus() or control() first needs it.
PrivateBus &privateBus()
{
    // Never destroyed: Qt's connection to it lives until the process ends, and so does the daemon (see endWithParent).
    static PrivateBus *bus = new PrivateBus;
    return *bus;
}

// When the bus failed to start the address is empty, and the returned connection reports
// isConnected() false.
QDBusConnection control()
{
    return QDBusConnection::connectToBus(privateBus().address, ControlConnection);
}

} // namespace

FakeBluez::FakeBluez() = default;

FakeBluez::~FakeBluez()
{
    // end() returns at once for a fake that is not running, so destroying an unstarted or stopped
    // object does nothing.
    stop();
}

bool FakeBluez::useBus(QString *why)
{
    PrivateBus &bus = privateBus();
    if (bus.address.isEmpty()) {
        *why = bus.error;
        return false;
    }
    // Only this process's environment changes. start() also hands the address to the fake
    // explicitly.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toUtf8());
    return true;
}

bool FakeBluez::useHome(const QTemporaryDir &home, const QByteArray &portsConf)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    // With an empty portsConf nothing is written and the call succeeds. runtime/ is only named,
    // never created here.
    if (portsConf.isEmpty())
        return true;
    if (!QDir().mkpath(home.filePath(QStringLiteral("config/zorvalinex"))))
        return false;
    QFile map(home.filePath(QStringLiteral("config/zorvalinex/ports.conf")));
    // Fails on an open error or on a short write.
    return map.open(QIODevice::WriteOnly) && map.write(portsConf) == portsConf.size();
}

bool FakeBluez::start(QString *why)
{
    if (!useBus(why))
        return false;
    QDBusConnection bus = control();
    if (!bus.isConnected()) {
        *why = QStringLiteral("cannot reach the private bus: ") + bus.lastError().message();
        return false;
    }
    const QString interpreter = python();
    if (interpreter.isEmpty()) {
        *why = QStringLiteral("python3 is missing: run scripts/install-deps.sh");
        return false;
    }
    // The watcher, the process's finished and errorOccurred signals, and the 20 s timer all just
    // quit the loop. The while condition below then re-checks the bus, so a registration that
    // lands before exec() is not missed.
    QDBusServiceWatcher watcher(BusName, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // dbusmock's --system then connects to the private bus, not the machine's.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), privateBus().address);
    m_process.setProcessEnvironment(environment);
    // Merged so that readAll() in the failure message shows both output streams.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(m_process);
    m_process.start(interpreter, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                  QStringLiteral("--template"), QStringLiteral(FAKE_BLUEZ_TEMPLATE),
                                  QStringLiteral("--logfile"), m_dir.filePath(QStringLiteral("fake.log"))});
    // The result is not checked. A failed start leaves isRunning() false, so the wait loop exits
    // at once.
    m_process.waitForStarted(10000);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(20000);
    // Leaves when the name is owned, the fake has exited, or 20 s have passed.
    while (!bus.interface()->isServiceRegistered(BusName) && isRunning() && limit.isActive())
        loop.exec();
    // Success is judged by the bus alone, whichever of the three ended the loop.
    if (bus.interface()->isServiceRegistered(BusName))
        return true;
    *why = QStringLiteral(
               "the fake bluetoothd did not start (python3-dbusmock is needed: run scripts/install-deps.sh): ") +
           QString::fromLocal8Bit(m_process.readAll());
    // Tears down a fake that is still running but never took the name, so it cannot linger into
    // the next test.
    stop();
    return false;
}

void FakeBluez::stop()
{
    end(false);
}

void FakeBluez::crash()
{
    end(true);
}

void FakeBluez::end(bool crash)
{
    // Nothing to do for a fake that never started or has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    QDBusConnection bus = control();
    // Connected before the process is signalled, so an unregistration during the waits below still
    // quits the loop.
    QDBusServiceWatcher watcher(BusName, bus, QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    // kill() sends SIGKILL, which the fake cannot handle. terminate() sends SIGTERM, which lets it
    // run its shutdown path first.
    if (crash)
        m_process.kill();
    else
        m_process.terminate();
    // A fake that ignores SIGTERM for 5 s is killed anyway.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
    // Gone from the bus too, not only from the process table.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(5000);
    // The bus drops the name only after it sees the connection close, which can come after the
    // process has exited. This waits up to 5 s for that.
    while (bus.interface()->isServiceRegistered(BusName) && limit.isActive())
        loop.exec();
}

QDBusMessage FakeBluez::call(const QString &method, const QVariantList &args)
{
    // Mock methods live on the root object under org.bluez.Mock.
    QDBusMessage message = QDBusMessage::createMethodCall(BusName, QStringLiteral("/"), MockInterface, method);
    message.setArguments(args);
    // Blocks for up to 15 s. A timeout or failure comes back as an ErrorMessage, which ok() turns
    // into false plus a warning.
    return control().call(message, QDBus::Block, 15000);
}

bool FakeBluez::ok(const QString &method, const QVariantList &args)
{
    const QDBusMessage reply = call(method, args);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qWarning("fake bluetoothd: %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

bool FakeBluez::addAdapter(const QString &name, const QString &alias)
{
    return ok(QStringLiteral("AddAdapter"), {name, alias});
}

bool FakeBluez::addScanner(const QString &address, const QString &alias, bool paired, bool spp)
{
    // The adapter is always hci0, so addAdapter() with its default name must come first.
    return ok(QStringLiteral("AddScanner"), {QStringLiteral("hci0"), address, alias, paired, spp});
}

int FakeBluez::takeScannerEnd(const QString &address)
{
    const QDBusMessage reply = call(QStringLiteral("TakeScannerEnd"), {address});
    // -1 on an error reply or an empty reply.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
    // QDBusUnixFileDescriptor closes its own descriptor when destroyed, so a close-on-exec
    // duplicate is returned and the caller owns it. ScannerSimulator::startOnFd clears the flag
    // only in its child.
    return fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
}

QStringList FakeBluez::deviceCalls(const QString &address)
{
    // For example "aa:bb:cc:dd:ee:ff" becomes /org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF.
    const QString path = QStringLiteral("/org/bluez/hci0/dev_") + QString(address).toUpper().replace(u':', u'_');
    // Call history comes from dbusmock's own org.freedesktop.DBus.Mock interface on the device
    // object, not from org.bluez.Mock.
    QDBusMessage message = QDBusMessage::createMethodCall(BusName, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                          QStringLiteral("GetCalls"));
    const QDBusMessage reply = control().call(message);
    QStringList names;
    // A failure gives one placeholder line, not an empty list, so a failing comparison shows the
    // error text.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {QStringLiteral("<no answer: %1>").arg(reply.errorMessage())};
    // Each entry is a structure of timestamp, method name and argument list. All three must be
    // read to step past it, but only the name is kept.
    const QDBusArgument calls = reply.arguments().first().value<QDBusArgument>();
    calls.beginArray();
    while (!calls.atEnd()) {
        qulonglong when = 0;
        QString name;
        QVariantList args;
        calls.beginStructure();
        calls >> when >> name >> args;
        calls.endStructure();
        names << name;
    }
    calls.endArray();
    return names;
}

QList<FakeBluez::ConnectAttempt> FakeBluez::connectAttempts(const QString &address)
{
    const QDBusMessage reply = call(QStringLiteral("ConnectAttempts"), {address});
    QList<ConnectAttempt> attempts;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("fake bluetoothd: ConnectAttempts: %s", qPrintable(reply.errorMessage()));
        // A failure gives an empty list plus a warning, which is the same as "no attempts".
        return attempts;
    }
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        ConnectAttempt attempt;
        list.beginStructure();
        // Read in the order the fake packs them: started, ended, outcome.
        list >> attempt.started >> attempt.ended >> attempt.outcome;
        list.endStructure();
        attempts << attempt;
    }
    list.endArray();
    return attempts;
}

QStringList FakeBluez::registrations()
{
    const QDBusMessage reply = call(QStringLiteral("Registrations"));
    QStringList lines;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {QStringLiteral("<no answer: %1>").arg(reply.errorMessage())};
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString uuid, sender, path;
        list.beginStructure();
        list >> uuid >> sender >> path;
        list.endStructure();
        // Joined with single spaces, for example "uuid :1.5 /some/path".
        lines << QStringList{uuid, sender, path}.join(u' ');
    }
    list.endArray();
    return lines;
}

bool FakeBluez::registerSppElsewhere()
{
    // Sent from the control connection, so the profile's sender is a unique name other than the
    // program's.
    QDBusMessage message =
        QDBusMessage::createMethodCall(BusName, QStringLiteral("/org/bluez"),
                                       QStringLiteral("org.bluez.ProfileManager1"), QStringLiteral("RegisterProfile"));
    // Object path, profile UUID, and an empty options dictionary.
    message << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/other/program")))
            << QStringLiteral("00001101-0000-1000-8000-00805f9b34fb") << QVariantMap{};
    return control().call(message).type() == QDBusMessage::ReplyMessage;
}

QString FakeBluez::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("fake.log")));
    // An empty string when dbusmock has not yet created the log.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
