// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Every text of zorvalinex-ports, its window and its verbs.
namespace PortsMessages {

// The window uses this as its own title and as the title of every message box it raises.
inline const QString WindowTitle = QStringLiteral("Scanner ports");
// This is the text answerCommandLine prints as the program's description. The exit statuses it
// lists are the values of the Exit enum in scannerports.cpp, so a change to either must be made in
// both.
inline const QString Description = QStringLiteral(
    "Gives paired Bluetooth scanners (and serial devices) the COM numbers that Dravon, Kestrum and TK4-MX use.\n"
    "Without arguments it opens the window Scanner ports. The verbs work without a display:\n"
    "  list                        the assigned COM numbers, then the paired devices without one\n"
    "  assign N ADDRESS-OR-DEVICE  COM N is the scanner with this Bluetooth address (or this device file)\n"
    "  remove N                    COM N has no entry any more\n"
    "  test N                      connects to COM N, asks for the version and prints the reply\n"
    "  --serve                     runs the session's port service (org.zorvalinex.Ports1 on the session bus),\n"
    "                              which holds the Bluetooth serial profile for every program of the suite; the\n"
    "                              bus starts it when a program needs it, and it ends after a minute unused\n"
    "The entries are kept in $XDG_CONFIG_HOME/zorvalinex/ports.conf (default ~/.config); the site-wide ones in\n"
    "zorvalinex/ports.conf below $XDG_CONFIG_DIRS (default /etc/xdg).\n"
    "Exit status: 0 done; 1 wrong arguments; 2 ports.conf could not be changed, or COM N has no entry of the user's;\n"
    "3 COM N could not be opened; 4 the scanner did not answer.");

// The port service's own lines, on standard error.
inline QString cannotServe(const QString &why)
{
    // serve() prints this on standard error when PortService::start fails, then ends the process
    // with status 1 instead of entering the event loop.
    return QStringLiteral("zorvalinex-ports: the port service cannot start: %1").arg(why);
}

// Columns of the scanner list.
inline const QString ColumnName = QStringLiteral("Name");
// The window sets these headers in the order of its Column enum: Name, Address, SPP, Connected,
// COM port, State. A new or moved column needs both changed together.
inline const QString ColumnAddress = QStringLiteral("Address");
inline const QString ColumnSpp = QStringLiteral("SPP");
inline const QString ColumnConnected = QStringLiteral("Connected");
inline const QString ColumnPort = QStringLiteral("COM port");
inline const QString ColumnState = QStringLiteral("State");
// The State column.
inline const QString StatePaired = QStringLiteral("paired");
// The State column gets one of these five texts, chosen by the row's ScannerRow::State. The window
// leaves the SPP and Connected cells empty for any state but Paired.
inline const QString StateNotPaired = QStringLiteral("not paired: pair it in the Bluetooth settings");
inline const QString StateUnknown = QStringLiteral("unknown: bluetoothd cannot be asked");
// These two texts are for rows that name a device file rather than a Bluetooth address: whether
// that file exists now.
inline const QString StateDevicePresent = QStringLiteral("device file");
inline const QString StateDeviceMissing = QStringLiteral("device file missing: plug the device in");
inline const QString Yes = QStringLiteral("yes");
inline const QString No = QStringLiteral("no");
inline const QString ListName = QStringLiteral("Paired scanners");
inline const QString ComNumber = QStringLiteral("COM number");
inline const QString Assign = QStringLiteral("Assign");
inline const QString Remove = QStringLiteral("Remove");
// The window also renders this once with PortMapFile::LastPort to fix the Remove button's minimum
// width. The caption with the largest number must therefore stay the widest one.
inline QString removeNumber(int number)
{
    return QStringLiteral("Remove COM%1").arg(number);
}
inline const QString Test = QStringLiteral("Test");
inline const QString Close = QStringLiteral("Close");
inline const QString TestResult = QStringLiteral("Test result");
inline const QString Testing = QStringLiteral("Connecting...");
// This text goes to two places: the window's status line while the list reports bluetoothd
// missing, and standard error from the list verb when bluetoothd could not be asked.
inline const QString NoBluetooth = QStringLiteral("bluetoothd is not running, or there is no system bus: no paired "
                                                  "devices can be listed.");
inline const QString NoneSelected = QStringLiteral("Pick a scanner in the list first.");
// The Test button shows this when the picked row has no COM number to connect to.
inline const QString NoNumber = QStringLiteral("Give the scanner a COM number first.");
// The set-up check's report, the same as zorvalinex-check prints, in a window of its own.
inline const QString CheckSetUp = QStringLiteral("Check set-up");
inline const QString CheckWindowTitle = QStringLiteral("Set-up check");
inline const QString CheckVerdict = QStringLiteral("Verdict");
inline const QString CheckReportName = QStringLiteral("Report");

inline QString comPort(int number)
{
    return QStringLiteral("COM%1").arg(number);
}
inline QString versionReply(const QString &reply)
{
    return QStringLiteral("Version: %1").arg(reply);
}
inline QString noReply(int number)
{
    // The 3 seconds named here must agree with ScannerTiming's ReplyLimitMs, the wait testPort
    // gives readReply; the two are kept in step by hand.
    return QStringLiteral("COM%1 opened, but the scanner did not answer the version query within 3 seconds.")
        .arg(number);
}
inline QString reassignQuestion(int number, const QString &now, const QString &next)
{
    // arg(number) fills %1 first; then the two-argument arg fills %2 and %3 in one pass. For
    // example, 4, "00:11:22:33:44:55" and "/dev/ttyUSB0" give "COM4 is 00:11:22:33:44:55 now. Make
    // it /dev/ttyUSB0?".
    return QStringLiteral("COM%1 is %2 now. Make it %3?").arg(number).arg(now, next);
}
// A scanner has one COM number: a job set to the old one no longer reaches it after a move.
inline QString moveQuestion(const QString &address, int from, int to)
{
    // QString::arg replaces every occurrence of the lowest remaining placeholder, so `from` fills
    // both %2. For example, address A, 2 and 5 give "The scanner A is COM2 now. Make it COM5
    // instead? … set to COM2 will no longer reach it."
    return QStringLiteral("The scanner %1 is COM%2 now. Make it COM%3 instead? Programs and scheduled downloads set "
                          "to COM%2 will no longer reach it.")
        .arg(address)
        .arg(from)
        .arg(to);
}
inline QString hasNumberAlready(const QString &address, int number)
{
    // %2 appears three times and all three get the old number. The assign verb prints this and
    // exits with NotChanged, leaving ports.conf as it was.
    return QStringLiteral("zorvalinex-ports: the scanner %1 is COM%2 already; a scanner has one COM number. Remove "
                          "COM%2 first (zorvalinex-ports remove %2), then assign the new one.")
        .arg(address)
        .arg(number);
}
inline QString cannotWrite(const QString &path, const QString &why)
{
    // This is used when reading the user's ports.conf fails as well as when writing fails, since a
    // file that cannot be read is never rewritten.
    return QStringLiteral("Could not write %1: %2").arg(path, why);
}
inline QString notAssigned(int number)
{
    return QStringLiteral("COM%1 has no entry in your ports.conf.").arg(number);
}
inline QString assignedBySite(int number, const QString &file)
{
    // removePort gives this when the user's file has no line for the number but the merged map
    // does. `file` is the path of the file that holds the entry.
    return QStringLiteral("COM%1 is given in the site-wide file %2, which only an administrator can change.")
        .arg(number)
        .arg(file);
}

// The verbs' lines.
inline const QString UsageError = QStringLiteral("zorvalinex-ports: wrong arguments; see zorvalinex-ports --help");
// The upper bound named here must match PortMapFile::LastPort, which comNumber and the window's
// number box both use.
inline QString badNumber(const QString &text)
{
    return QStringLiteral("zorvalinex-ports: \"%1\" is no COM number from 1 to 255").arg(text);
}
inline QString badValue(const QString &text)
{
    // The assign verb prints this when PortTarget::fromText accepts neither form of the third
    // argument.
    return QStringLiteral("zorvalinex-ports: \"%1\" is neither a Bluetooth address (00:11:22:33:44:55) nor an "
                          "absolute device path")
        .arg(text);
}
inline QString entryLine(int number, const QString &value)
{
    // This line is shared by list and by the confirmation printed after a successful assign, so
    // both outputs read alike.
    return QStringLiteral("COM%1 = %2").arg(number).arg(value);
}
inline QString deviceFacts(const QString &name, bool known, bool paired, bool spp, bool connected)
{
    // When the device is unknown, only this marker is printed and the other flags are not looked
    // at. list passes known=false for an entry whose address bluetoothd does not report.
    if (!known)
        return QStringLiteral("(unknown to bluetoothd)");
    return QStringLiteral("\"%1\"  %2, %3, %4")
        .arg(name, paired ? QStringLiteral("paired") : QStringLiteral("not paired"),
             spp ? QStringLiteral("SPP") : QStringLiteral("no SPP"),
             connected ? QStringLiteral("connected") : QStringLiteral("not connected"));
}
inline QString withoutNumber(const QString &address, const QString &facts)
{
    // list prints this for each device that scannerRows gives with no COM number, that is, a
    // device no entry names.
    return QStringLiteral("no COM number: %1  %2").arg(address, facts);
}
inline QString badLine(const QString &file, int line, const QString &text)
{
    // One line is printed per PortMapProblem. The faulty line is left out of the map, and the verb
    // carries on.
    return QStringLiteral("zorvalinex-ports: %1 line %2 is passed over: %3").arg(file).arg(line).arg(text);
}

} // namespace PortsMessages
