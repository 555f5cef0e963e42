// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Every text of zorvalinex-check: the findings, their fixes, the section titles and --help. The checks decide what
// to say from facts; this header says it. Lines of a fix that begin with a blank are commands to copy.
namespace CheckMessages {

// The report's level column.
inline const QString LevelOk = QStringLiteral("OK");
inline const QString LevelWarning = QStringLiteral("WARNING");
inline const QString LevelProblem = QStringLiteral("PROBLEM");

// Section titles, in the order of the report.
inline const QString SettingsTitle = QStringLiteral("Settings");
inline const QString PortsTitle = QStringLiteral("Ports");
inline const QString ModemManagerTitle = QStringLiteral("ModemManager");
inline const QString SettingCodesTitle = QStringLiteral("Setting codes");
inline const QString ResultTitle = QStringLiteral("Result");

// --- The command line ---

inline const QString Description = QStringLiteral(
    "Tells what on this computer stands between Dravon and a download: the settings Dravon would use (kovwiz.cfg, "
    "searched from the current folder), and for every scanner port COM 1-255 that exists whether this user may open "
    "it, whether another program or a stale lock file holds it, and whether ModemManager may probe it; with the fix "
    "for each. It only reads: no port is opened and nothing is changed. COM n is /dev/rfcomm(n-1), or "
    "$SPP_PORTS_DIR/COMn when SPP_PORTS_DIR is set.\n\n");

inline const QString ExitStatusHelp = QStringLiteral(
    "Exit status:\n"
    "  0  a download could start: Dravon's port exists, this user may open it, and no running program holds\n"
    "     it by a lock file\n"
    "  1  the settings stop Dravon: a BaudRate the line cannot take, a ComPort without a number, or a\n"
    "     separator code outside 0..255\n"
    "  2  Dravon's port does not exist, or is no serial device\n"
    "  3  this user may not open Dravon's port\n"
    "  4  another program holds Dravon's port: its lock file names a running process, or no process\n"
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

// --- Settings ---

inline const QString IncompleteFix =
    QStringLiteral("It ends before its 26th field. Save the settings again with Kestrum, or remove it.");
inline const QString NotAFileFix = QStringLiteral("Something that is not a file has its name. Remove or rename it.");
inline const QString UnreadableFix = QStringLiteral("Let this user read it (ls -l shows who may), or remove it.");
inline const QString KestrumStartsFromDefaults =
    QStringLiteral("Kestrum then starts from its defaults, not from these settings, and the defaults clear the "
                   "scanner's memory after every download: set every option again before you save.");

// passedOver: the file and why, as ConfigSource words it.
inline QString passedOver(const QString &passedOver)
{
    return QStringLiteral("Dravon passes over %1.").arg(passedOver);
}

// The settings in a few words: port, speed, output file and whether the scanner is cleared.
inline QString settingValues(const QString &comPort, const QString &baudRate, const QString &outputFile,
                             bool clearsMemory)
{
    return QStringLiteral("%1 at %2 baud, output file %3, %4")
        .arg(comPort, baudRate, outputFile,
             clearsMemory ? QStringLiteral("clears the scanner's memory after the download")
                          : QStringLiteral("keeps the records on the scanner"));
}

inline QString wouldUse(const QString &configuration, const QString &values)
{
    return QStringLiteral("Dravon would use %1: %2.").arg(configuration, values);
}

inline QString startingFolderFirst(const QString &currentFolder)
{
    return QStringLiteral("A kovwiz.cfg in the folder Dravon starts in comes first; this check looked in %1.")
        .arg(currentFolder);
}

inline QString builtInValues(const QString &values)
{
    return QStringLiteral("No complete kovwiz.cfg: Dravon would use its built-in values: %1.").arg(values);
}

inline const QString SaveWithKestrum =
    QStringLiteral("Save the settings with Kestrum. Dravon looks for kovwiz.cfg in:");

// One place Dravon searches, under SaveWithKestrum.
inline QString searchedLocation(const QString &path)
{
    return QStringLiteral("  ") + path;
}

inline QString unusableBaudRate(const QString &baudRate, const QString &configuration)
{
    return QStringLiteral("The BaudRate \"%1\" in %2 is no speed the serial line takes: Dravon stops at once.")
        .arg(baudRate, configuration);
}
inline const QString UnusableBaudRateFix =
    QStringLiteral("Choose 2400, 4800, 9600 or 19200 in Kestrum's \"BAUD Rate\" list and save.");

inline QString unusableComPort(const QString &comPort, const QString &configuration)
{
    return QStringLiteral("The ComPort \"%1\" in %2 names no port number: Dravon reads the number after its first "
                          "four characters, as in \"Com-1\".")
        .arg(comPort, configuration);
}
inline const QString UnusableComPortFix = QStringLiteral("Choose the port in Kestrum's \"Com Port\" list and save.");

// fault: which separator code stops Dravon, as the record formatter words it.
inline QString unusableSeparator(const QString &fault)
{
    return QStringLiteral("The settings stop Dravon: %1.").arg(fault);
}
inline const QString UnusableSeparatorFix = QStringLiteral("Choose those characters again in Kestrum and save.");

// --- Access to a port ---

inline QString rootMayOpen(const QString &subject)
{
    return QStringLiteral("%1: root may open it.").arg(subject);
}
inline const QString RunAsDravonsUser =
    QStringLiteral("Run the check as the user who runs Dravon to see that user's rights.");

inline QString ownerMayOpen(const QString &subject, const QString &user, const QString &mode)
{
    return QStringLiteral("%1: %2 owns it and may open it (%3).").arg(subject, user, mode);
}

inline QString ownerMayNotOpen(const QString &subject, const QString &user, const QString &mode)
{
    return QStringLiteral("%1: %2 owns it but may not read and write it (%3).").arg(subject, user, mode);
}
inline const QString OwnerMayNotOpenFix =
    QStringLiteral("Give its owner read and write access (chmod u+rw on the device).");

inline QString memberMayOpen(const QString &subject, const QString &user, const QString &group, const QString &mode)
{
    return QStringLiteral("%1: %2 may open it as a member of group \"%3\" (%4).").arg(subject, user, group, mode);
}

inline QString everyoneMayOpen(const QString &subject, const QString &mode)
{
    return QStringLiteral("%1: everyone may open it (%2).").arg(subject, mode);
}

inline const QString RegroupFix =
    QStringLiteral("Have the administrator give it to group \"dialout\" with read and write access, e.g. by a udev "
                   "rule with GROUP=\"dialout\", MODE=\"0660\" (as the suite's udev rule has it for a USB cradle).");

inline QString ownerOnly(const QString &subject, const QString &group, const QString &mode)
{
    return QStringLiteral("%1: no permission: only its owner may open it, group \"%2\" may not (%3).")
        .arg(subject, group, mode);
}

inline QString rootsGroup(const QString &subject, const QString &mode)
{
    return QStringLiteral("%1: no permission: it belongs to root's group (%2), which no user should join for a port.")
        .arg(subject, mode);
}

inline QString groupNotYet(const QString &subject, const QString &group, const QString &mode, const QString &user)
{
    return QStringLiteral("%1: no permission yet: it belongs to group \"%2\" (%3), and %4 was added to that group "
                          "after this login began; a new group counts only from the next login.")
        .arg(subject, group, mode, user);
}
inline const QString LogInAgain =
    QStringLiteral("Log out and in again (or restart the computer), then run the check again.");

inline QString notInGroup(const QString &subject, const QString &group, const QString &mode, const QString &user)
{
    return QStringLiteral("%1: no permission: it belongs to group \"%2\" (%3), and %4 is not in that group.")
        .arg(subject, group, mode, user);
}
inline const QString JoinGroup = QStringLiteral("Join the group, then log out and in again:");

inline QString joinGroupCommand(const QString &group, const QString &user)
{
    return QStringLiteral("  sudo usermod -aG %1 %2").arg(group, user);
}

// --- Lock files ---

inline QString lockNamesNoProcess(const QString &subject, const QString &lockFile)
{
    return QStringLiteral("%1: its lock file %2 names no process, so every program takes the port for taken.")
        .arg(subject, lockFile);
}
inline const QString RemoveLockWhenFree = QStringLiteral("When no program is using the port, remove the lock file:");

// "minicom (process 812)", or "process 812" when its name cannot be seen.
inline QString process(const QString &name, qint64 pid)
{
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("%1 (process %2)").arg(name).arg(pid);
}

inline QString heldByLock(const QString &subject, const QString &holder, const QString &lockFile)
{
    return QStringLiteral("%1: another program holds it: %2, by the lock file %3.").arg(subject, holder, lockFile);
}
inline const QString CloseOrEndIt =
    QStringLiteral("Close that program, or end it (with sudo when another user started it):");

inline QString killCommand(qint64 pid)
{
    return QStringLiteral("  kill %1").arg(pid);
}

inline QString staleLock(const QString &subject, const QString &lockFile, qint64 pid)
{
    return QStringLiteral("%1: stale lock file %2: process %3, which took it, no longer runs.")
        .arg(subject, lockFile)
        .arg(pid);
}
inline const QString StaleLockFix =
    QStringLiteral("The next program that opens the port removes it (Dravon does). To remove it now:");

// --- Ports ---

inline QString portMissing(const QString &subject)
{
    return QStringLiteral("%1 does not exist.").arg(subject);
}

inline const QString WrittenWhileUnbound =
    QStringLiteral("A program may have written to it while no scanner was bound. Remove it, then make the port again:");

inline QString noSerialDevice(const QString &subject, bool folder, const QString &mode)
{
    return QStringLiteral("%1 is no serial device but %2 (%3).")
        .arg(subject, folder ? QStringLiteral("a folder") : QStringLiteral("a plain file"), mode);
}

inline QString noPortInFolder(const QString &folder)
{
    return QStringLiteral("No scanner port exists: SPP_PORTS_DIR is set, and %1 holds no COM link.").arg(folder);
}

inline QString linkAs(int number)
{
    return QStringLiteral("Link the scanner's device there as COM %1:").arg(number);
}
inline const QString OrUnsetPortsFolder =
    QStringLiteral("or unset SPP_PORTS_DIR to use the bound Bluetooth links (/dev/rfcomm*).");

inline QString noBoundPort(const QString &pattern)
{
    return QStringLiteral("No scanner port exists: there is no %1 at all, so no scanner is bound.").arg(pattern);
}

inline QString pairAndBindAs(int number)
{
    return QStringLiteral("Pair the scanner (bluetoothctl), then bind it as COM %1:").arg(number);
}

inline QString bindingIsLost(const QString &guide)
{
    return QStringLiteral("A binding is lost at reboot; the suite's guide (%1, section 2) shows how to make it last.")
        .arg(guide);
}

inline QString dravonsPortMissing(const QString &subject, const QStringList &present)
{
    return QStringLiteral("Dravon's port %1 does not exist; there are: %2.")
        .arg(subject, present.join(QStringLiteral(", ")));
}

inline QString chooseOrMake(int number)
{
    return QStringLiteral("Choose one of those in Kestrum's \"Com Port\" list, or make COM %1:").arg(number);
}

// --- ModemManager ---

inline const QString ModemManagerOff =
    QStringLiteral("ModemManager is not running, so nothing probes new serial ports.");

inline QString modemManagerProbes(const QStringList &ports)
{
    return QStringLiteral("ModemManager is running and may probe %1: when a port appears it opens it and sends modem "
                          "commands, which the scanner does not understand, and meanwhile the port is taken. The "
                          "port does not carry ID_MM_DEVICE_IGNORE=1.")
        .arg(ports.join(QStringLiteral(", ")));
}

inline QString modemManagerKeptOff(const QStringList &ports)
{
    return QStringLiteral("ModemManager is running and leaves %1 alone (ID_MM_DEVICE_IGNORE=1).")
        .arg(ports.join(QStringLiteral(", ")));
}

inline QString modemManagerNotOffered(const QStringList &ports)
{
    return QStringLiteral("ModemManager is running and leaves %1 alone: udev does not mark it as a modem candidate (no "
                          "ID_MM_CANDIDATE=1).")
        .arg(ports.join(QStringLiteral(", ")));
}

inline const QString ModemManagerNoPortYet =
    QStringLiteral("ModemManager is running; once a port exists, this check tells whether it keeps off it.");

// ruleName: the udev rule's file name; quotedLines: its lines without comments, each in single quotes;
// installedRule: the installed copy of the rule, empty when the check runs from a build tree.
inline QStringList udevRuleFix(const QString &ruleName, const QString &quotedLines, const QString &installedRule)
{
    return {
        QStringLiteral("Install the suite's udev rule (%1), which keeps ModemManager off the scanner's ports, then "
                       "bind the scanner again:")
            .arg(ruleName),
        QStringLiteral("  printf '%s\\n' %1 | sudo tee /etc/udev/rules.d/%2").arg(quotedLines, ruleName),
        QStringLiteral("  sudo udevadm control --reload"),
        installedRule.isEmpty()
            ? QStringLiteral("For a USB cradle the rule needs the cradle's ids: see %1 in the suite's docs/examples.")
                  .arg(ruleName)
            : QStringLiteral("For a USB cradle the rule needs the cradle's ids: see %1.").arg(installedRule),
        QStringLiteral("Or, when no modem is used on this computer:"),
        QStringLiteral("  sudo systemctl disable --now ModemManager"),
    };
}

// --- Result ---

inline const QString ReasonSettings = QStringLiteral("its settings stop it before it opens a port");

inline QString reasonPortMissing(const QString &port)
{
    return QStringLiteral("its port %1 does not exist or is no serial device").arg(port);
}

inline QString reasonNoPermission(const QString &user, const QString &port)
{
    return QStringLiteral("%1 may not open its port %2").arg(user, port);
}

inline QString reasonPortHeld(const QString &port)
{
    return QStringLiteral("another program holds its port %1").arg(port);
}

inline QString ready(const QString &port, const QString &user)
{
    return QStringLiteral("A download could start: Dravon's port %1 exists, %2 may open it and no program holds it by "
                          "a lock file (exit status 0).")
        .arg(port, user);
}
inline const QString NotSeenFromHere =
    QStringLiteral("Not seen from here, since the check opens nothing: whether the scanner is in reach, and a program "
                   "that has the port open without a lock file (such as cat).");

inline QString notReady(const QString &reason, int status)
{
    return QStringLiteral("Dravon could not start a download: %1 (exit status %2).").arg(reason).arg(status);
}

// --- Setting codes ---

// "\"Bluetooth SPP\" (bluetooth-spp)".
inline QString settingCodeName(const QString &caption, const QString &key)
{
    return QStringLiteral("\"%1\" (%2)").arg(caption, key);
}

inline QString settingCodeSet(const QString &name, const QString &symbology, const QString &file, int line)
{
    return QStringLiteral("%1 is set: %2, from %3, line %4.").arg(name, symbology, file).arg(line);
}

// Where a line of a setting file is: "file, line 4", or the file alone.
inline QString fileLine(const QString &file, int line)
{
    return line > 0 ? QStringLiteral("%1, line %2").arg(file).arg(line) : file;
}

inline QString settingCodePassedOver(const QString &where, const QString &reason)
{
    return QStringLiteral("%1: %2. The charts pass it over.").arg(where, reason);
}

inline QString noSettingFile(const QStringList &files)
{
    return QStringLiteral("There is no setting file: none of %1.").arg(files.join(QStringLiteral(", ")));
}

inline QString settingFilesRead(const QStringList &files)
{
    return QStringLiteral("Read: %1.").arg(files.join(QStringLiteral(", ")));
}

// read: noSettingFile or settingFilesRead.
inline QString settingCodesUnset(const QStringList &names, const QString &read)
{
    return QStringLiteral("Not set: %1. The barcode charts show these as empty cells, so the scanner cannot be set up "
                          "that way from them. %2")
        .arg(names.join(QStringLiteral(", ")), read);
}

inline QString writeSettingCodes(const QString &file, const QString &guide, const QString &example)
{
    return QStringLiteral("Write each code from the scanner's manual as a line \"name = payload\" in %1; the suite's "
                          "guide (%2, section 10) and %3 show how.")
        .arg(file, guide, example);
}

} // namespace CheckMessages
