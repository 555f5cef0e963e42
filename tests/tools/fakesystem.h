// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "configtweaks.h"
#include "systemview.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <termios.h>
#include <vector>

// The made-up machines that the set-up check's tests run it on.

// A process id above the kernel's limit (PID_MAX_LIMIT): no process can ever have it, so its lock is stale.
inline constexpr qint64 NeverRunning = 4194305;

// What the made-up machine of one row looks like.
struct Scene
{
    enum class Config { None, Complete, Incomplete, Folder };
    enum class Member { Yes, AddedLater, No };
    enum class Lock { None, Running, Stale, NoProcess };
    // ModemManager off, or running with the ports that udev marks as candidates, marks to be ignored, or leaves
    // unmarked (as Debian's rules leave rfcomm ports).
    enum class Modem { Off, Probing, KeptOff, NotCandidate };

    // kovwiz.cfg in the starting folder, the user's folder and the system's folder, Dravon's search order.
    QList<Config> configs{Config::None, Config::Complete, Config::None};
    ConfigTweaks tweaks;      // applied to every complete file
    bool portsFolder = false; // COMn links as SPP_PORTS_DIR has them, instead of /dev's rfcomm(n-1)
    QList<int> ports{1};      // COM numbers that exist, each a pseudo-terminal
    bool plainFile = false;   // COM 1 is a plain file instead
    uint mode = 0660;         // of every port's device
    Member member = Member::Yes;
    Lock lock = Lock::None; // on COM 1
    // The lock folder: writable by its owner only, by everyone, or by everyone with the sticky bit (as /run/lock).
    enum class LockFolder { OwnerOnly, OpenToAll, Sticky };
    LockFolder lockFolder = LockFolder::OwnerOnly;
    bool ownLock = false; // the lock file belongs to the user who runs the check
    // The check runs from the build tree, or from an installed copy whose documentation is there or missing.
    enum class Docs { SourceTree, Installed, InstalledWithoutThem };
    Docs docs = Docs::SourceTree;
    Modem modem = Modem::Off;

    // ports.conf of the user and of the site ({root} stands for the machine's folder; "/" makes a folder of it).
    QByteArray portsConf;
    QByteArray sitePortsConf;
    // COM numbers that ports.conf gives a cradle's device by its path ({root}/by-id/cradle<n>), each a
    // pseudo-terminal like the ports; missingCradles are given such a path that does not exist.
    QList<int> cradles;
    QList<int> missingCradles;
    // bluetoothd: not running, or running without an adapter, or with one that is on or off.
    enum class Bluetoothd { NotRunning, NoAdapter, AdapterOn, AdapterOff };
    Bluetoothd bluetoothd = Bluetoothd::NotRunning;
    struct Device
    {
        QString address;
        QString alias;
        bool paired = true;
        bool spp = true;
        bool connected = false;
    };
    QList<Device> devices; // on the adapter, as bluetoothd lists them
    // A COM number whose claim (COM<n>.lock) a running program of the suite holds, one whose holder ended, and one
    // whose file names a running process that holds no lock on it (an id given again after its holder ended).
    int heldComNumber = 0;
    int staleComNumber = 0;
    int reusedComNumber = 0;
    QByteArray holder = "TK4-MX";      // the program that holds heldComNumber
    bool throughService = false;       // heldComNumber is held through the session's port service
    QByteArray lockHolder = "minicom"; // the program whose lock file holds COM 1
};

inline const QString Wand = QStringLiteral("00:11:22:33:44:55");
inline const QString Spare = QStringLiteral("AA:BB:CC:DD:EE:FF");
inline const QString Headset = QStringLiteral("12:34:56:78:9A:BC");

// One pseudo-terminal standing for a bound port; the far side stays with the test.
struct Pty
{
    int master = -1;
    QString device;
    termios settings{};
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

// A machine made of temporary folders: ports, lock files, udev's database, processes and settings. The device
// files are real pseudo-terminals, owned by the test but given a group that the made-up user may or may not have.
class FakeSystem
{
public:
    bool build(const Scene &scene);
    SystemView view() const { return m_view; }
    QString path(const QString &name) const { return name.isEmpty() ? m_root.path() : m_root.filePath(name); }
    // Everything the check could have changed: the lock files, and each line's settings and pending bytes.
    QString untouched() const;

private:
    bool addPort(const Scene &scene, int number);
    bool addPty(const Scene &scene, const QString &link);
    bool addBluetooth(const Scene &scene);

    QTemporaryDir m_root;
    SystemView m_view;
    uint m_portGroup = 0;
    std::vector<std::unique_ptr<Pty>> m_ptys;
    QMap<QString, QByteArray> m_locksBefore;
    QMap<QString, QByteArray> m_comLocksBefore;
};
