// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakesystem.h"

#include "configfile.h"
#include "portmap.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Maps each file's name to its bytes, including hidden and special files; an unreadable file maps
// to "<missing>", and a missing folder gives an empty map.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden))
        contents.insert(name, TestFiles::read(folder + QLatin1Char('/') + name));
    return contents;
}

} // namespace

// Lays out fixed folders under m_root and fills m_view so that the code under test sees them in
// place of the system's own; mkdir fails on an existing folder, so build succeeds only once per
// root.
bool FakeSystem::build(const Scene &scene)
{
    for (const char *folder : {"dev", "ports", "lock", "udev", "proc", "start", "home", "etc", "by-id", "runtime"})
        if (!QDir(m_root.path()).mkdir(QLatin1String(folder)))
            return false;
    // With a ports folder, the scene's ports are links under ports/; otherwise they are named
    // after rfcomm devices under dev/.
    m_view.ports = scene.portsFolder ? PortNaming::portsFolder(path(QStringLiteral("ports")))
                                     : PortNaming::rfcomm(path(QStringLiteral("dev")));
    m_view.lockFolder = path(QStringLiteral("lock"));
    // Whatever the umask: who may remove a file there is part of what rows check.
    const mode_t lockMode = scene.lockFolder == Scene::LockFolder::Sticky      ? 01777
                            : scene.lockFolder == Scene::LockFolder::OpenToAll ? 0777
                                                                               : 0755;
    // dev and ports always get 0755; only the lock folder's mode comes from the scene.
    for (const auto &[folder, mode] : {std::pair{"dev", mode_t(0755)}, {"ports", mode_t(0755)}, {"lock", lockMode}})
        if (::chmod(QFile::encodeName(path(QLatin1String(folder))).constData(), mode) != 0)
            return false;
    m_view.udevDataFolder = path(QStringLiteral("udev"));
    m_view.procFolder = path(QStringLiteral("proc"));
    // scene.configs is indexed alongside these three locations, so its i-th entry sets up the i-th
    // one, in the order start, home, etc; a fourth entry would index past the list.
    m_view.configLocations = {path(QStringLiteral("start/kovwiz.cfg")), path(QStringLiteral("home/kovwiz.cfg")),
                              path(QStringLiteral("etc/kovwiz.cfg"))};

    // SourceTree leaves docFolder unset; any other value points it at doc/, but only Installed
    // creates that folder and its two files.
    if (scene.docs != Scene::Docs::SourceTree)
        m_view.docFolder = path(QStringLiteral("doc"));
    if (scene.docs == Scene::Docs::Installed &&
        !(QDir(m_root.path()).mkpath(QStringLiteral("doc/examples")) &&
          TestFiles::write(path(QStringLiteral("doc/guide.md")), "# Guide\n") &&
          TestFiles::write(path(QStringLiteral("doc/examples/77-zorvalinex-scanner.rules")), "# rule\n")))
        return false;

    for (qsizetype i = 0; i < scene.configs.size(); ++i) {
        const QString file = m_view.configLocations.at(i);
        QByteArray bytes;
        const bool ok = [&] {
            switch (scene.configs.at(i)) {
            case Scene::Config::None:
                return true;
            case Scene::Config::Folder:
                // Folder puts a directory where the program expects its file.
                return QDir().mkdir(file);
            case Scene::Config::Complete:
            case Scene::Config::Incomplete:
                // Complete and Incomplete both start from the wizard's defaults with the scene's
                // tweaks, written by the same writer the program uses.
                if (!writeConfigFile(file, tweaked(DownloadConfig::wizardDefaults(), scene.tweaks)))
                    return false;
                if (scene.configs.at(i) == Scene::Config::Complete)
                    return true;
                bytes = TestFiles::read(file);
                // Thirteen lines: UseQuantity is missing.
                return TestFiles::write(file, bytes.left(bytes.lastIndexOf("\r\n", bytes.size() - 3) + 2));
            }
            // Reached only for a value outside the listed cases, which makes build fail.
            return false;
        }();
        if (!ok)
            return false;
    }

    // Another process than the one the lock names, so that processes are really looked up by number.
    QDir(m_view.procFolder).mkpath(QStringLiteral("1"));
    // Process 1 always exists in the fake proc, so a lookup that ignored the process number would
    // find the wrong name.
    TestFiles::write(path(QStringLiteral("proc/1/comm")), "systemd\n");
    if (scene.modem != Scene::Modem::Off) {
        // Process 812 is also the holder of the first lock in proc/locks.
        QDir(m_view.procFolder).mkpath(QStringLiteral("812"));
        TestFiles::write(path(QStringLiteral("proc/812/comm")), "ModemManager\n");
    }

    // A root test gives the device a group of dialout's number; any other user one of its own groups.
    m_portGroup = ::getuid() == 0 ? 20 : static_cast<uint>(::getegid());
    const uint otherGroup = m_portGroup + 1;
    m_view.user.name = QStringLiteral("op");
    m_view.user.uid = static_cast<uint>(::getuid()) + 1000; // never the device's owner
    m_view.user.sessionGroups = {otherGroup};
    m_view.user.configuredGroups = {otherGroup};
    // Yes puts the port's group in both the session's and the configured groups; any value other
    // than Yes and No puts it only in the configured ones, so the session lacks a group the
    // configuration has.
    if (scene.member == Scene::Member::Yes)
        m_view.user.sessionGroups << m_portGroup;
    if (scene.member != Scene::Member::No)
        m_view.user.configuredGroups << m_portGroup;
    // Copied into a local so the lambda captures a number rather than this, and keeps working
    // independently of the FakeSystem.
    const uint portGroup = m_portGroup;
    m_view.groupName = [portGroup](uint gid) {
        return gid == portGroup ? QStringLiteral("dialout") : QString::number(gid);
    };

    for (int number : scene.ports)
        if (!addPort(scene, number))
            return false;

    // The lock names only the first pseudo-terminal made, which is the first of scene.ports when
    // there are any.
    if (scene.lock != Scene::Lock::None && !m_ptys.empty()) {
        const QString lock = m_view.lockFolder + QLatin1Char('/') + UucpLock::fileNameFor(m_ptys.front()->device);
        const qint64 holder = scene.lock == Scene::Lock::Running ? ::getpid() : NeverRunning;
        // A number is written as ten characters right-justified plus a newline, e.g. pid 4242 as
        // six spaces, "4242" and "\n"; NoProcess writes text that is not a number at all.
        const QByteArray text = scene.lock == Scene::Lock::NoProcess
                                    ? QByteArray("garbage\n")
                                    : QByteArray::number(holder).rightJustified(10, ' ') + '\n';
        if (!TestFiles::write(lock, text))
            return false;
        // Root hands the lock to the made-up user; anyone else becomes its owner, the test's own user.
        if (scene.ownLock && ::getuid() == 0 &&
            ::chown(QFile::encodeName(lock).constData(), m_view.user.uid, static_cast<gid_t>(-1)) != 0)
            return false;
        if (scene.ownLock && ::getuid() != 0)
            m_view.user.uid = static_cast<uint>(::getuid());
        // The holder's comm file gives the name that reports of a busy port show for this process.
        QDir(m_view.procFolder).mkpath(QString::number(::getpid()));
        TestFiles::write(path(QStringLiteral("proc/%1/comm").arg(::getpid())), scene.lockHolder + '\n');
    }
    if (!addBluetooth(scene))
        return false;
    // Snapshots taken at the very end of build are what untouched compares against.
    m_locksBefore = folderContents(m_view.lockFolder);
    m_comLocksBefore = folderContents(m_view.comLockFolder);
    return true;
}

// ports.conf as the programs read it (XDG_CONFIG_HOME, XDG_CONFIG_DIRS), bluetoothd's list, and the claims of COM
// numbers that the suite's programs leave in the runtime folder.
bool FakeSystem::addBluetooth(const Scene &scene)
{
    // {root} in the scene's ports.conf becomes the fake root's path, so rows can name files inside
    // it.
    QByteArray user = scene.portsConf;
    user.replace("{root}", QFile::encodeName(path({})));
    // Each cradle gets a real pseudo-terminal linked under by-id/ and a COM line pointing at it;
    // each missing cradle gets a COM line pointing at a link that is never made.
    for (int number : scene.cradles) {
        const QString cradle = path(QStringLiteral("by-id/cradle%1").arg(number));
        if (!addPty(scene, cradle))
            return false;
        user += QStringLiteral("COM%1 = %2\n").arg(number).arg(cradle).toUtf8();
    }
    for (int number : scene.missingCradles)
        user +=
            QStringLiteral("COM%1 = %2\n").arg(number).arg(path(QStringLiteral("by-id/gone%1").arg(number))).toUtf8();
    // Set in this process's environment, so both PortMap here and any program started later
    // resolve ports.conf inside the fake root.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("site"))));
    for (const auto &[file, bytes] : {std::pair{PortMap::userFilePath(), user},
                                      std::pair{PortMap::siteFilePaths().constFirst(), scene.sitePortsConf}}) {
        // Empty bytes skip the file; "/" creates a directory at the file's path instead of a file.
        if (bytes.isEmpty())
            continue;
        if (!QDir().mkpath(bytes == "/" ? file : QFileInfo(file).path()))
            return false;
        if (bytes != "/" && !TestFiles::write(file, bytes))
            return false;
    }
    m_view.portMap = PortMap::load();

    m_view.comLockFolder = path(QStringLiteral("runtime/zorvalinex"));
    QDir().mkpath(m_view.comLockFolder);
    // Number 0 writes nothing and succeeds, so 0 means the scene has no such claim. Held and
    // reused claims name this live process, the stale one NeverRunning.
    const auto claim = [this](int number, qint64 holder) {
        return number == 0 || TestFiles::write(m_view.comLockFolder + QStringLiteral("/COM%1.lock").arg(number),
                                               QByteArray::number(holder) + '\n');
    };
    if (!claim(scene.heldComNumber, ::getpid()) || !claim(scene.staleComNumber, NeverRunning) ||
        !claim(scene.reusedComNumber, ::getpid()))
        return false;
    m_view.portService = {};
    if (scene.throughService) {
        // The service's process number is made up; its only hold is the held COM number, for this
        // process.
        m_view.portService.running = true;
        m_view.portService.pid = 4242;
        m_view.portService.holds << PortServiceView::Hold{scene.heldComNumber, Spare, ::getpid(),
                                                          QString::fromLatin1(scene.holder), true};
    }
    if (scene.heldComNumber > 0 || scene.reusedComNumber > 0) {
        // This writes the same comm file as the lock branch in build, which runs first, so when
        // both apply, scene.holder replaces scene.lockHolder.
        QDir(m_view.procFolder).mkpath(QString::number(::getpid()));
        TestFiles::write(path(QStringLiteral("proc/%1/comm").arg(::getpid())), scene.holder + '\n');
    }
    // The kernel's lock table: the held claim's flock, and one on another file.
    QByteArray locks = "1: FLOCK  ADVISORY  WRITE 812 fe:00:4242 0 EOF\n";
    struct stat info = {};
    if (scene.heldComNumber > 0 &&
        ::stat(QFile::encodeName(m_view.comLockFolder + QStringLiteral("/COM%1.lock").arg(scene.heldComNumber))
                   .constData(),
               &info) == 0)
        locks += QStringLiteral("2: FLOCK  ADVISORY  WRITE %1 %2:%3:%4 0 EOF\n")
                     .arg(::getpid())
                     .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                     .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                     .arg(info.st_ino)
                     .toLatin1();
    if (!TestFiles::write(path(QStringLiteral("proc/locks")), locks))
        return false;

    BluetoothView &bluetooth = m_view.bluetooth;
    // Only NotRunning gives a stopped bluetoothd; any other value is running, and only AdapterOn
    // and AdapterOff add the one adapter, powered just for AdapterOn.
    bluetooth.state = scene.bluetoothd == Scene::Bluetoothd::NotRunning ? BluetoothView::State::NotRunning
                                                                        : BluetoothView::State::Running;
    if (scene.bluetoothd == Scene::Bluetoothd::AdapterOn || scene.bluetoothd == Scene::Bluetoothd::AdapterOff)
        bluetooth.objects.adapters << Bluez::Adapter{QStringLiteral("/org/bluez/hci0"),
                                                     QStringLiteral("00:AA:BB:CC:DD:EE"), QStringLiteral("desk"),
                                                     scene.bluetoothd == Scene::Bluetoothd::AdapterOn};
    for (const Scene::Device &device : scene.devices) {
        Bluez::Device listed;
        // The object path is the adapter's with the address, colons turned into underscores, e.g.
        // "11:22" gives ".../dev_11_22".
        listed.path = QStringLiteral("/org/bluez/hci0/dev_") + QString(device.address).replace(u':', u'_');
        listed.adapter = QStringLiteral("/org/bluez/hci0");
        listed.address = device.address;
        listed.alias = device.alias;
        listed.paired = device.paired;
        listed.offersSpp = device.spp;
        listed.connected = device.connected;
        bluetooth.objects.devices << listed;
    }
    return true;
}

bool FakeSystem::addPort(const Scene &scene, int number)
{
    const QString link = m_view.ports.deviceFor(number);
    // With plainFile, port 1 is a regular file in place of a link, and no pseudo-terminal is made
    // for it.
    if (scene.plainFile && number == 1)
        return TestFiles::write(link, "left by a program that wrote to the port\n");
    return addPty(scene, link);
}

bool FakeSystem::addPty(const Scene &scene, const QString &link)
{
    auto pty = std::make_unique<Pty>();
    // Each pseudo-terminal is kept in m_ptys for untouched to inspect its master side later.
    pty->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty->master < 0 || ::grantpt(pty->master) != 0 || ::unlockpt(pty->master) != 0)
        return false;
    pty->device = QFile::decodeName(::ptsname(pty->master));
    const QByteArray device = QFile::encodeName(pty->device);
    // Passing -1 as owner leaves the owner as it is and changes only the group; the settings read
    // here are the baseline untouched compares to.
    if (::chown(device.constData(), static_cast<uid_t>(-1), m_portGroup) != 0 ||
        ::chmod(device.constData(), scene.mode) != 0 || ::tcgetattr(pty->master, &pty->settings) != 0)
        return false;
    if (scene.modem != Scene::Modem::Off) {
        struct stat info = {};
        if (::stat(device.constData(), &info) != 0)
            return false;
        // Probing marks the device as a ModemManager candidate, KeptOff also marks it ignored, and
        // any other non-Off value writes neither mark.
        const QByteArray marks = scene.modem == Scene::Modem::Probing ? "E:ID_MM_CANDIDATE=1\n"
                                 : scene.modem == Scene::Modem::KeptOff
                                     ? "E:ID_MM_CANDIDATE=1\nE:ID_MM_DEVICE_IGNORE=1\n"
                                     : "";
        // The udev data file is named c<major>:<minor> after the character device's number.
        TestFiles::write(path(QStringLiteral("udev/c%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev))),
                         "S:serial/by-path/scanner\n" + marks + "G:systemd\n");
    }
    m_ptys.push_back(std::move(pty));
    // The pseudo-terminal is stored before the link is made, so it stays in m_ptys even when
    // making the link fails.
    return QFile::link(m_ptys.back()->device, link);
}

QString FakeSystem::untouched() const
{
    // Returns the first change found as text; an empty string means the locks, COM claims and
    // every line were left as build made them.
    if (folderContents(m_view.lockFolder) != m_locksBefore)
        return QStringLiteral("the lock folder changed");
    if (folderContents(m_view.comLockFolder) != m_comLocksBefore)
        return QStringLiteral("the COM-number claims changed");
    for (const auto &pty : m_ptys) {
        termios now{};
        // memcmp compares the whole termios, so any change to a flag, speed or control character
        // counts.
        if (::tcgetattr(pty->master, &now) != 0 || std::memcmp(&now, &pty->settings, sizeof now) != 0)
            return QStringLiteral("the line settings of %1 changed").arg(pty->device);
        pollfd waiting{pty->master, POLLIN, 0};
        // A zero timeout only looks; bytes waiting on the master mean something wrote to the
        // device, and they are left unread.
        if (::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN))
            return QStringLiteral("bytes were sent to %1").arg(pty->device);
    }
    return {};
}
