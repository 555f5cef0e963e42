// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The texts of zorvalinex-check that are not one section's: the report's levels and titles, --help, and the names and
// fixes that several sections use. Each section's findings have a header of their own (checksettingsmessages.h,
// checkbluetoothmessages.h, checkportsmessages.h, checkmodemmanagermessages.h, checksettingcodesmessages.h,
// checkresultmessages.h; schedulemessages.h for --schedule). The checks decide what to say from facts; these headers
// say it. Lines of a fix that begin with a blank are commands to copy.
namespace CheckMessages {

// The report's level column.
inline const QString LevelOk = QStringLiteral("OK");
inline const QString LevelNote = QStringLiteral("NOTE");
inline const QString LevelWarning = QStringLiteral("WARNING");
inline const QString LevelProblem = QStringLiteral("PROBLEM");

// Section titles, in the order of the report.
inline const QString SettingsTitle = QStringLiteral("Settings");
inline const QString BluetoothTitle = QStringLiteral("Bluetooth");
inline const QString PortsTitle = QStringLiteral("Ports");
inline const QString ModemManagerTitle = QStringLiteral("ModemManager");
inline const QString SettingCodesTitle = QStringLiteral("Setting codes");
inline const QString ResultTitle = QStringLiteral("Result");

// --- The command line ---

inline const QString Description = QStringLiteral(
    "Tells what on this computer stands between Dravon and a download, with the fix for each finding. It only\n"
    "reads: no port is opened, nothing is connected and nothing is changed. The report's sections:\n"
    "  Settings            which kovwiz.cfg Dravon would use (searched from the current folder), every one it\n"
    "                      passes over and why, and whether its settings can work\n"
    "  Bluetooth           whether bluetoothd runs, the adapters and whether they are on, the paired devices and\n"
    "                      whether they offer SPP, each COM number that ports.conf gives and every line of it\n"
    "                      that is passed over, whether Dravon's port is a Bluetooth scanner or a device, and\n"
    "                      the COM numbers the port service holds\n"
    "  Ports               for every scanner port COM 1-255 that is a device and exists: whether this user may\n"
    "                      open it, and whether another program or a stale lock file holds it\n"
    "  ModemManager        whether it may probe such a port\n"
    "  Setting codes       which command codes of the barcode charts setting-codes.conf sets, and every line\n"
    "                      passed over\n"
    "  Scheduled download  whether zorvalinex-download.timer is enabled, when it runs next, and how its last\n"
    "                      run failed (left out without a user service manager)\n"
    "  Result              whether a download could start\n"
    "COM n is the Bluetooth scanner or device that ports.conf gives it, else $SPP_PORTS_DIR/COMn when\n"
    "SPP_PORTS_DIR is set, else /dev/rfcomm(n-1).\n\n");

inline const QString ExitStatusHelp = QStringLiteral(
    "Exit status:\n"
    "  0  a download could start: Dravon's port exists, this user may open it, and no running program holds\n"
    "     it by a lock file; for a Bluetooth scanner: bluetoothd runs, the scanner is paired and offers SPP,\n"
    "     its adapter is on, and no program of the suite holds its COM number or the Bluetooth serial profile\n"
    "  1  the settings stop Dravon: a BaudRate the line cannot take, a ComPort without a number, or a\n"
    "     separator code outside 0..255\n"
    "  2  Dravon's port does not exist, or is no serial device; for a Bluetooth scanner: bluetoothd does not\n"
    "     run or answer, there is no adapter or it is off, or the scanner is not paired or offers no SPP\n"
    "  3  this user may not open Dravon's port\n"
    "  4  another program holds Dravon's port: its lock file names a running process, or no process; for a\n"
    "     Bluetooth scanner: another program of the suite holds its COM number or the Bluetooth serial profile\n"
    "  5  wrong command line");

inline const QString NoArguments = QStringLiteral("no arguments are taken");

// On standard error, before the program ends with the wrong command line's status.
inline QString badCommandLine(const QString &error)
{
    return QStringLiteral("zorvalinex-check: %1\nTry zorvalinex-check --help.\n").arg(error);
}

// --- Names used in many findings ---

// "COM 1 (/dev/rfcomm0)".
inline QString portName(int number, const QString &device)
{
    return QStringLiteral("COM %1 (%2)").arg(number).arg(device);
}

inline QString linkCommand(const QString &portFile)
{
    return QStringLiteral("  ln -s /dev/ttyUSB0 %1   # the scanner's device").arg(portFile);
}

inline QString bindCommand(int rfcommNumber)
{
    return QStringLiteral("  sudo rfcomm bind %1 <scanner address>").arg(rfcommNumber);
}

inline QString removeCommand(const QString &path, bool withSudo)
{
    return (withSudo ? QStringLiteral("  sudo rm %1") : QStringLiteral("  rm %1")).arg(path);
}

inline const QString UnreadableFix = QStringLiteral("Let this user read it (ls -l shows who may), or remove it.");

// "minicom (process 812)", or "process 812" when its name cannot be seen.
inline QString process(const QString &name, qint64 pid)
{
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("%1 (process %2)").arg(name).arg(pid);
}

inline const QString CloseOrEndIt =
    QStringLiteral("Close that program, or end it (with sudo when another user started it):");

inline QString killCommand(qint64 pid)
{
    return QStringLiteral("  kill %1").arg(pid);
}

// Where a line of a setting file is: "file, line 4", or the file alone.
inline QString fileLine(const QString &file, int line)
{
    return line > 0 ? QStringLiteral("%1, line %2").arg(file).arg(line) : file;
}

} // namespace CheckMessages
