// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluez.h"
#include "portmap.h"
#include "portnaming.h"
#include "portserviceprotocol.h"
#include "schedulecheck.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDBusConnection;

// bluetoothd as the check found it on the system bus: its adapters and devices, or why it could not be asked.
struct BluetoothView
{
    enum class State {
        Running,     // org.bluez has an owner, and it listed its objects
        NotRunning,  // nobody owns org.bluez
        NoSystemBus, // the system bus cannot be reached
        NoAnswer,    // org.bluez has an owner that did not answer GetManagedObjects
    };
    State state = State::NotRunning;
    QString detail; // the error behind NoSystemBus and NoAnswer
    Bluez::Objects objects;

    // Asks the bus whether bluetoothd owns its name, and only then for its objects, without auto-start: the check
    // never starts bluetoothd (the system bus would start it on the first call to org.bluez).
    static BluetoothView read(const QDBusConnection &bus);
};

// The session's port service (zorvalinex-ports --serve) as the check found it: whether it runs, and which COM numbers
// it holds for which program. Read only while it runs: asking would have the session bus start it.
struct PortServiceView
{
    using Hold = PortServiceProtocol::Holding;
    bool running = false;
    qint64 pid = 0;
    QList<Hold> holds;

    static PortServiceView read(const QDBusConnection &session);
    const Hold *hold(int port) const;
};

// Every place of the system that the set-up check looks at. The command fills it from this machine; tests fill it
// with temporary folders and made-up users, so that no test depends on this machine's ports, locks, udev or groups.
struct SystemView
{
    PortNaming ports = PortNaming::rfcomm(QStringLiteral("/dev"));
    QString lockFolder;           // the UUCP lock files
    QString udevDataFolder;       // udev's database: one file c<major>:<minor> per character device
    QString procFolder;           // one folder per running process
    QStringList configLocations;  // where Dravon searches kovwiz.cfg, in order
    QStringList settingCodeFiles; // the charts' setting-codes.conf, the most important first
    PortMap portMap;              // ports.conf: the user's entries over the site-wide ones
    QString comLockFolder; // where the suite's programs claim the COM numbers of Bluetooth scanners (COM<n>.lock)
    BluetoothView bluetooth;
    PortServiceView portService;
    ScheduleView schedule; // the scheduled download's systemd user units (schedulecheck.h); none read by default
    // The documentation of an installed copy (<prefix>/share/doc/zorvalinex-spp); empty, or without the files, when
    // the check runs from a build tree, whose report names the documents by their place in the sources.
    QString docFolder;

    // Who runs the check.
    struct User
    {
        QString name;
        uint uid = 0;
        // The groups this login session has (getgroups and the effective group): what opening a device goes by.
        QList<uint> sessionGroups;
        // The groups the group database gives the user: what the next login will have.
        QList<uint> configuredGroups;
    };
    User user;
    // A group's name, for messages and commands; its number when it has none.
    std::function<QString(uint gid)> groupName;

    // This machine, as Dravon started in the current folder would see it.
    static SystemView thisMachine();
    // Where the package puts the documentation for a program installed in executableFolder (<prefix>/bin); empty
    // for a folder that is no bin folder.
    static QString docFolderFor(const QString &executableFolder);
};
