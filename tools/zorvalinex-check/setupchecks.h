// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothcheck.h"
#include "checkreport.h"
#include "portmap.h"
#include "systemview.h"

#include <QString>

// The set-up check: what stands between Dravon and a download on this machine. Each check only reads: no port is
// opened, no lock file taken or removed, no setting changed.
namespace SetupChecks {

// Which kovwiz.cfg Dravon would use, which it passes over and why, and whether its port settings can be used.
struct SettingsResult
{
    QList<Finding> findings;
    int portNumber = 0; // Dravon's COM number; 0 when its ComPort names none
    CheckStatus status = CheckStatus::Ready;
};
SettingsResult checkSettings(const SystemView &view);

// A device's owner, group and type and mode bits, as stat tells them.
struct DeviceMode
{
    uint owner = 0;
    uint group = 0;
    uint mode = 0;
};
// Whether the user may open the device for reading and writing; when not, why, with the group to join or the
// login to renew. subject names the port in the text.
Finding checkAccess(const QString &subject, const DeviceMode &device, const SystemView &view);

// How udev's database marks a port for ModemManager, which probes only the candidates.
enum class ModemMarking {
    NotCandidate, // no ID_MM_CANDIDATE=1: ModemManager does not look at it (Debian's rules leave rfcomm ports so)
    Candidate,    // ID_MM_CANDIDATE=1 without ID_MM_DEVICE_IGNORE=1: ModemManager probes it
    Ignored,      // ID_MM_DEVICE_IGNORE=1, as the suite's udev rule sets it
};

// What one existing port looks like: its kind, access, lock file and udev marking.
struct PortResult
{
    QList<Finding> findings;
    CheckStatus status = CheckStatus::Ready;
    bool serialDevice = false;
    ModemMarking modemMarking = ModemMarking::NotCandidate;
};
PortResult checkPort(const SystemView &view, int portNumber);

// Every scanner port that is a device and exists, judged one by one, and how Dravon's own port stands when it is a
// device (a Bluetooth scanner is for checkBluetooth).
struct PortsResult
{
    QList<Finding> findings;
    CheckStatus status = CheckStatus::Ready; // of Dravon's port: missing, not to be opened, or held
    struct SerialPort
    {
        QString name; // as the report names it: "COM 1 (/dev/rfcomm0)"
        ModemMarking modemMarking = ModemMarking::NotCandidate;
    };
    QList<SerialPort> serialPorts; // the ports that are serial devices, for the ModemManager section
};
// dravonPort is Dravon's COM number, 0 when its settings name none.
PortsResult checkPorts(const SystemView &view, int dravonPort);

// Whether ModemManager runs, and whether it may probe the serial ports found.
QList<Finding> checkModemManager(const SystemView &view, const PortsResult &ports);

// The last line: whether a download could start, or the first obstacle, with the exit status. obstacle: what the
// Bluetooth section found in the way of Dravon's port, when that is a Bluetooth scanner.
Finding verdict(const SystemView &view, CheckStatus status, int dravonPort,
                BluetoothObstacle obstacle = BluetoothObstacle::None);

// A process named ModemManager runs.
bool modemManagerRunning(const QString &procFolder);
// The command name of a process, empty when it does not run or cannot be seen.
QString processName(const QString &procFolder, qint64 pid);

// What COM n is on the viewed machine: its ports.conf entry, else the device the naming gives it.
PortTarget portTarget(const SystemView &view, int number);
// How findings name COM n: "COM 1 (/dev/rfcomm0)", "COM 3 (Bluetooth 00:11:22:33:44:55)".
QString portName(const SystemView &view, int number);

// Every section, in the order a user reads it: settings, Bluetooth, ports, ModemManager, setting codes, the scheduled
// download, and the verdict.
CheckReport run(const SystemView &view);

// Where a reader finds one of the suite's documents (name as in docs/: "guide.md", "examples/..."): the installed
// copy when the check runs from an installed copy that has it, otherwise where the package puts it.
QString documentPath(const SystemView &view, const QString &name);

// The --help text on the exit status.
QString exitStatusHelp();

} // namespace SetupChecks
