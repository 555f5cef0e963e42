// SPDX-License-Identifier: GPL-3.0-or-later

#include "systemview.h"

#include "comlock.h"
#include "configlocations.h"
#include "settingcodes.h"
#include "useraccount.h"
#include "uucplock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <unistd.h>

#include <vector>

namespace {

QList<uint> sessionGroups()
{
    // The effective gid goes first, because getgroups need not include it; the duplicates this may
    // give do no harm to the contains checks.
    QList<uint> groups{static_cast<uint>(::getegid())};
    // Called with 0, getgroups only returns the count; on an error or an empty list, only the
    // effective gid is returned.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return groups;
    std::vector<gid_t> list(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, list.data());
    for (int i = 0; i < got; ++i)
        groups.append(list[static_cast<std::size_t>(i)]);
    return groups;
}

// Through the name service, so that groups from a directory service count as well as /etc/group.
QList<uint> configuredGroups(const QByteArray &name, gid_t primary)
{
    // The primary group is always included, and an empty name gives only that group.
    QList<uint> groups{static_cast<uint>(primary)};
    if (name.isEmpty())
        return groups;
    int count = 64;
    std::vector<gid_t> list;
    // At most 4 tries; getgrouplist fails when the list is too short and sets wanted to the size
    // it needs, e.g. 64 slots with 100 needed grows to 100. If all tries fail, only the primary
    // group is returned.
    for (int attempt = 0; attempt < 4; ++attempt) {
        list.resize(static_cast<std::size_t>(count));
        int wanted = count;
        if (::getgrouplist(name.constData(), primary, list.data(), &wanted) >= 0) {
            for (int i = 0; i < wanted; ++i)
                groups.append(list[static_cast<std::size_t>(i)]);
            break;
        }
        count = std::max(wanted, count * 2);
    }
    return groups;
}

QString groupNameOf(uint gid)
{
    // The buffer starts at 4 KiB and doubles on ERANGE up to 1 MiB; if no entry is found, the gid
    // is shown as a number.
    std::vector<char> buffer(4096);
    group entry = {};
    group *found = nullptr;
    while (::getgrgid_r(static_cast<gid_t>(gid), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(gid);
}

// The port service is given as long as bluetoothd.
constexpr int QueryTimeoutMs = Bluez::QueryTimeoutMs;

} // namespace

BluetoothView BluetoothView::read(const QDBusConnection &bus)
{
    BluetoothView view;
    // Without a system bus, the view carries the bus's error text.
    if (!bus.isConnected()) {
        view.state = State::NoSystemBus;
        view.detail = bus.lastError().message();
        return view;
    }
    // NameHasOwner starts nothing, where a call to org.bluez would have the bus start bluetoothd.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(Bluez::Service);
    // A failed NameHasOwner query is also reported as no system bus, not as bluetoothd being
    // absent.
    if (!owned.isValid()) {
        view.state = State::NoSystemBus;
        view.detail = owned.error().message();
        return view;
    }
    if (!owned.value()) {
        view.state = State::NotRunning;
        return view;
    }
    // The types must be registered before the reply is cast to Bluez::ManagedObjects.
    Bluez::registerTypes();
    QDBusMessage query = QDBusMessage::createMethodCall(
        Bluez::Service, QStringLiteral("/"), Bluez::ObjectManagerInterface, QStringLiteral("GetManagedObjects"));
    // For the same reason as NameHasOwner, the call must not start bluetoothd.
    query.setAutoStartService(false);
    const QDBusMessage reply = bus.call(query, QDBus::Block, QueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // Gone between the two questions: as good as never there.
        const bool gone = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                          reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        view.state = gone ? State::NotRunning : State::NoAnswer;
        view.detail = reply.errorMessage();
        return view;
    }
    view.state = State::Running;
    view.objects =
        Bluez::Objects::fromManagedObjects(qdbus_cast<Bluez::ManagedObjects>(reply.arguments().constFirst()));
    return view;
}

PortServiceView PortServiceView::read(const QDBusConnection &session)
{
    PortServiceView view;
    namespace P = PortServiceProtocol;
    // Without a session bus or a registered service, the view is returned as default-constructed.
    if (!session.isConnected() || !session.interface()->isServiceRegistered(P::ServiceName).value())
        return view;
    view.running = true;
    // The bus reports the pid of the process that owns the service name.
    view.pid = session.interface()->servicePid(P::ServiceName).value();
    QDBusMessage query = QDBusMessage::createMethodCall(P::ServiceName, P::ObjectPath, P::Interface, P::Holders);
    query.setAutoStartService(false);
    const QDBusMessage reply = session.call(query, QDBus::Block, QueryTimeoutMs);
    // No usable answer: running stays true and the list of holds stays empty.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return view;
    // Lines that Holding::fromLine rejects are skipped.
    for (const QString &line : reply.arguments().constFirst().toStringList())
        if (const auto held = P::Holding::fromLine(line))
            view.holds << *held;
    return view;
}

const PortServiceView::Hold *PortServiceView::hold(int port) const
{
    // Returns the first hold for the port, or null; the pointer points into holds and stays valid
    // only while that list is unchanged.
    for (const Hold &held : holds)
        if (held.port == port)
            return &held;
    return nullptr;
}

QString SystemView::docFolderFor(const QString &executableFolder)
{
    const QDir bin(executableFolder);
    // Works only when the executable's folder is named bin; e.g. /opt/x/bin gives /opt/x/ followed
    // by SUITE_DOC_DIR, cleaned.
    if (executableFolder.isEmpty() || bin.dirName() != QLatin1String("bin"))
        return {};
    // SUITE_DOC_DIR is where the build installs the documents, below the prefix.
    return QDir::cleanPath(QDir(bin.absolutePath() + QStringLiteral("/..")).filePath(QStringLiteral(SUITE_DOC_DIR)));
}

SystemView SystemView::thisMachine()
{
    SystemView view;
    view.ports = PortNaming::fromEnvironment();
    view.lockFolder = UucpLock::folder();
    view.udevDataFolder = QStringLiteral("/run/udev/data");
    view.procFolder = QStringLiteral("/proc");
    view.configLocations = ::configLocations();
    view.settingCodeFiles = SettingCodes::standardFiles();
    // applicationDirPath needs an application instance, so without one docFolder stays empty.
    if (QCoreApplication::instance())
        view.docFolder = docFolderFor(QCoreApplication::applicationDirPath());

    const UserAccount account = currentUserAccount();
    view.user.uid = static_cast<uint>(account.uid);
    view.user.name = account.displayName();
    view.user.sessionGroups = sessionGroups();
    view.user.configuredGroups = configuredGroups(account.name, account.primaryGroup);
    // Only the lookup function is stored; a group is looked up when checkAccess names it.
    view.groupName = groupNameOf;
    view.portMap = PortMap::load();
    // As the programs name it, without creating anything.
    view.comLockFolder = ComLock::folder();
    // The bus and systemctl queries run here, so the view is a snapshot taken when it is built.
    view.bluetooth = BluetoothView::read(QDBusConnection::systemBus());
    view.portService = PortServiceView::read(QDBusConnection::sessionBus());
    view.schedule = ScheduleView::fromSystemctl();
    return view;
}
