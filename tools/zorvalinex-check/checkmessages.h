// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Every text of zorvalinex-check: the findings, their fixes, the section titles and --help. The checks decide what
// to say from facts; this header says it. Lines of a fix that begin with a blank are commands to copy.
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
    "Tells what on this computer stands between Dravon and a download: the settings Dravon would use (kovwiz.cfg, "
    "searched from the current folder); Bluetooth: whether bluetoothd runs, the adapters and whether they are on, "
    "the paired devices and whether they offer SPP, each COM number that ports.conf gives and every line of it that "
    "is passed over, and whether Dravon's port is a Bluetooth scanner or a device; for every scanner port COM 1-255 "
    "that is a device and exists whether this user may open it, whether another program or a stale lock file holds "
    "it, and whether ModemManager may probe it; with the fix for each. It only reads: no port is opened, nothing is "
    "connected and nothing is changed. COM n is the Bluetooth scanner or device that ports.conf gives it, else "
    "/dev/rfcomm(n-1), or $SPP_PORTS_DIR/COMn when SPP_PORTS_DIR is set.\n\n");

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
// Dravon holds its port from its start to its end, also while it waits for a scanner that is switched off.
inline QString heldByDravon(const QString &subject, const QString &holder, const QString &lockFile)
{
    return QStringLiteral("%1: %2 already has it, by the lock file %3: it waits for the scanner, or downloads from "
                          "it.")
        .arg(subject, holder, lockFile);
}
inline const QString SwitchScannerOnWhileWaiting =
    QStringLiteral("If Dravon shows \"Waiting...\", the scanner is switched off or out of reach: switch it on and "
                   "bring it near this computer, and Dravon downloads from it by itself.");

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

// The way without root, offered first while bluetoothd runs.
inline QString giveItComNumber(int number)
{
    return QStringLiteral("Pair the scanner in the desktop's Bluetooth settings, then give it COM %1 in Scanner ports "
                          "(zorvalinex-ports), which needs no root, or:")
        .arg(number);
}
inline const QString ScannerAddress = QStringLiteral("<scanner address>");
inline const QString OrWithRoot = QStringLiteral("Or, with root:");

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

// --- Bluetooth ---

// "Wand 7 (00:11:22:33:44:55)", or the address alone while bluetoothd has no name for it.
inline QString scanner(const QString &name, const QString &address)
{
    if (name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0)
        return address;
    return QStringLiteral("%1 (%2)").arg(name, address);
}

// A Bluetooth port in the names of other findings: "COM 3 (Bluetooth 00:11:22:33:44:55)".
inline QString bluetoothPortName(int number, const QString &address)
{
    return QStringLiteral("COM %1 (Bluetooth %2)").arg(number).arg(address);
}

// "COM 3", "COM 3 and COM 4", "COM 3, COM 4 and COM 9".
inline QString comNumbers(const QList<int> &numbers)
{
    QStringList names;
    for (int number : numbers)
        names << QStringLiteral("COM %1").arg(number);
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

inline const QString BluetoothdRunning = QStringLiteral("bluetoothd is running.");

// needing: the COM numbers that are Bluetooth scanners, empty when there are none.
inline QString bluetoothdNotRunning(const QList<int> &needing)
{
    if (needing.isEmpty())
        return QStringLiteral("bluetoothd is not running; no COM number is a Bluetooth scanner, so none needs it.");
    return QStringLiteral("bluetoothd is not running, so %1 cannot be reached: the programs reach a Bluetooth "
                          "scanner through it.")
        .arg(comNumbers(needing));
}

inline QString noSystemBus(const QString &detail, const QList<int> &needing)
{
    const QString what =
        QStringLiteral("The system bus (D-Bus) cannot be reached (%1), so bluetoothd cannot be asked").arg(detail);
    if (needing.isEmpty())
        return what + QStringLiteral("; no COM number is a Bluetooth scanner, so none needs it.");
    return what + QStringLiteral(", and %1 cannot be reached.").arg(comNumbers(needing));
}

inline QString bluetoothdNoAnswer(const QString &detail)
{
    return QStringLiteral("bluetoothd is on the system bus but does not answer (%1).").arg(detail);
}

inline const QStringList StartBluetooth{QStringLiteral("Start the Bluetooth service:"),
                                        QStringLiteral("  sudo systemctl start bluetooth")};
inline const QStringList RestartBluetooth{QStringLiteral("Restart the Bluetooth service:"),
                                          QStringLiteral("  sudo systemctl restart bluetooth")};
inline const QStringList StartSystemBus{
    QStringLiteral("The programs ask bluetoothd for the link over the system bus, which every desktop starts. Log in "
                   "to the desktop (or start it: sudo systemctl start dbus), or bind the scanner with rfcomm bind and "
                   "use that port.")};

inline QString noAdapter(bool needed)
{
    return needed ? QStringLiteral("This computer has no Bluetooth adapter.")
                  : QStringLiteral("This computer has no Bluetooth adapter; no COM number is a Bluetooth scanner, so "
                                   "none needs one.");
}
inline const QStringList PlugInAdapter{
    QStringLiteral("Plug one in (or switch it on, where the computer has a switch or key for it), then run the check "
                   "again.")};

// name: the adapter's Alias; object: hci0.
inline QString adapterOn(const QString &name, const QString &object, const QString &address)
{
    return QStringLiteral("The Bluetooth adapter %1 (%2, %3) is on.").arg(name, object, address);
}

inline QString adapterOff(const QString &name, const QString &object, const QString &address)
{
    return QStringLiteral("The Bluetooth adapter %1 (%2, %3) is off.").arg(name, object, address);
}
inline const QStringList TurnBluetoothOn{QStringLiteral("Turn Bluetooth on in the desktop's settings, or:"),
                                         QStringLiteral("  bluetoothctl power on")};

inline const QString NothingPaired = QStringLiteral("No device is paired with this computer.");
inline const QStringList PairAScanner{
    QStringLiteral("To reach a scanner by Bluetooth, pair it in the desktop's Bluetooth settings (or with "
                   "bluetoothctl), then give it a COM number in Scanner ports (zorvalinex-ports).")};

inline QString pairedWithNumber(const QString &scanner, const QList<int> &numbers)
{
    return QStringLiteral("%1 is paired and offers SPP: it is %2.").arg(scanner, comNumbers(numbers));
}

inline QString pairedWithoutNumber(const QString &scanner)
{
    return QStringLiteral("%1 is paired and offers SPP; no COM number is given to it.").arg(scanner);
}
inline const QString GiveItANumber = QStringLiteral("Give it a COM number in Scanner ports (zorvalinex-ports), or:");

// number: the COM number to suggest, 0 for none in particular.
inline QString assignCommand(int number, const QString &address)
{
    return QStringLiteral("  zorvalinex-ports assign %1 %2")
        .arg(number > 0 ? QString::number(number) : QStringLiteral("<COM number>"), address);
}

inline QString pairedWithoutSpp(const QStringList &scanners)
{
    return QStringLiteral("Paired, but without the SPP service: %1.").arg(scanners.join(QStringLiteral(", ")));
}
inline const QStringList SppMode{
    QStringLiteral("A scanner among them is not in SPP mode, or its services were not read yet: scan its \"Bluetooth "
                   "SPP\" setting barcode, then remove it and pair it again.")};

// Where a COM number comes from: "/home/op/.config/zorvalinex/ports.conf, line 2".
inline QString entryOrigin(const QString &file, int line)
{
    return QStringLiteral("%1, line %2").arg(file).arg(line);
}

// subject: "COM 4" or "Dravon's port COM 3".
inline QString comSubject(int number, bool dravons)
{
    return (dravons ? QStringLiteral("Dravon's port COM %1") : QStringLiteral("COM %1")).arg(number);
}

inline QString bluetoothEntryUsable(const QString &subject, const QString &scanner, const QString &origin)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3): paired, offers SPP, and its adapter is on.")
        .arg(subject, scanner, origin);
}
// Under a usable Bluetooth port of Dravon's, so that nobody goes through the steps of a tty for it.
inline const QString NoTtySteps = QStringLiteral("A Bluetooth scanner needs no dialout group, no lock file in "
                                                 "/var/lock and no ModemManager rule: the Ports steps are not for it.");

// why: one of the phrases below.
inline QString bluetoothEntryBlocked(const QString &subject, const QString &scanner, const QString &origin,
                                     const QString &why)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), but %4.").arg(subject, scanner, origin, why);
}
inline const QString WhyNotRunning = QStringLiteral("bluetoothd is not running");
inline const QString WhyNoSystemBus = QStringLiteral("the system bus cannot be reached, so bluetoothd cannot be asked");
inline const QString WhyNoAnswer = QStringLiteral("bluetoothd does not answer");
inline const QString WhyNoAdapter = QStringLiteral("this computer has no Bluetooth adapter");
inline const QString WhyAdapterOff = QStringLiteral("the Bluetooth adapter is off");
inline QString whyNotPaired(const QString &address)
{
    return QStringLiteral("%1 is not paired with this computer").arg(address);
}
inline const QString WhyNoSpp = QStringLiteral("it offers no SPP service");

inline const QStringList PairIt{
    QStringLiteral("Pair it in the desktop's Bluetooth settings (or with bluetoothctl), then run the check again.")};
inline const QStringList NoSppFix{
    QStringLiteral("Put it in SPP mode with its \"Bluetooth SPP\" setting barcode; if it is in SPP mode already, "
                   "remove it and pair it again, so that its services are read anew.")};

// holder: process(name, pid); lockFile: its COM<n>.lock.
inline QString comNumberHeld(const QString &subject, const QString &scanner, const QString &origin,
                             const QString &holder, const QString &lockFile)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), but another program holds it: %4, by the lock file "
                          "%5.")
        .arg(subject, scanner, origin, holder, lockFile);
}

// holder: "Dravon (process 4242)". The scanner is not connected: Dravon is waiting for it.
inline QString dravonWaits(const QString &subject, const QString &scanner, const QString &origin, const QString &holder)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), and %4 already waits for it: the scanner is not "
                          "connected, so it is switched off or out of reach.")
        .arg(subject, scanner, origin, holder);
}
inline const QString SwitchScannerOn =
    QStringLiteral("Switch the scanner on and bring it near this computer: the waiting Dravon downloads from it by "
                   "itself.");
inline const QString StopWaiting = QStringLiteral("To stop waiting instead, press Esc in Dravon's window, or end it:");

// The scanner is connected: the holding Dravon is downloading from it.
inline QString dravonDownloads(const QString &subject, const QString &scanner, const QString &origin,
                               const QString &holder)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), and %4 is connected to it: a download is under way.")
        .arg(subject, scanner, origin, holder);
}
inline const QString LetDravonFinish =
    QStringLiteral("Leave the scanner on until Dravon ends by itself; start the next download after that.");

// other: the port the holder has, as bluetoothPortName names it.
inline QString profileHeld(const QString &subject, const QString &scanner, const QString &origin, const QString &holder,
                           const QString &other)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), but another program uses the Bluetooth serial "
                          "profile: %4 has %5 without the port service (it was started outside the desktop session, "
                          "from cron or ssh), and then bluetoothd lets no other program have the profile.")
        .arg(subject, scanner, origin, holder, other);
}
inline const QString TwoScanners = QStringLiteral("Programs started within the desktop session share the profile "
                                                  "through the port service: start the other program there, or let "
                                                  "it finish first.");

// The session's port service: holds: one portHold() each.
inline QString portServiceRuns(const QString &service, const QStringList &holds)
{
    if (holds.isEmpty())
        return QStringLiteral("The port service runs (%1) and holds no COM number.").arg(service);
    return QStringLiteral("The port service runs (%1) and holds %2.").arg(service, holds.join(QStringLiteral("; ")));
}
inline QString portHold(int port, const QString &holder, bool linked)
{
    return QStringLiteral("COM%1 for %2, %3")
        .arg(port)
        .arg(holder, linked ? QStringLiteral("connected") : QStringLiteral("not connected"));
}
inline const QString PortServiceIdle = QStringLiteral(
    "The port service is not running; a program of the suite starts it when it opens a Bluetooth COM number.");

inline QString deviceEntry(const QString &subject, const QString &device, const QString &origin)
{
    return QStringLiteral("%1 is the device %2 (%3); Ports below judges it.").arg(subject, device, origin);
}

inline QString deviceEntryMissing(const QString &subject, const QString &device, const QString &origin)
{
    return QStringLiteral("%1 is the device %2 (%3), which does not exist.").arg(subject, device, origin);
}

inline QString plugInOrReassign(int number)
{
    return QStringLiteral("Plug the scanner's cradle in, or give COM %1 another device or scanner in Scanner ports "
                          "(zorvalinex-ports).")
        .arg(number);
}

// Dravon's port without a line in ports.conf.
inline QString dravonsPortIsDevice(int number, const QString &device)
{
    return QStringLiteral("Dravon's port COM %1 is no Bluetooth scanner: ports.conf gives it none, so it is the device "
                          "%2; Ports below judges it.")
        .arg(number)
        .arg(device);
}

// unreadable: the file and why, as the port map tells it.
inline QString portsFileUnreadable(const QString &unreadable)
{
    return QStringLiteral("Cannot read %1; its COM numbers are not used.").arg(unreadable);
}

inline QString badLineUnreadable(const QString &where, const QString &text)
{
    return QStringLiteral("%1: \"%2\" is no \"COM<n> = <Bluetooth address or device path>\" line; it is passed over.")
        .arg(where, text);
}

inline QString badLineNumber(const QString &where, const QString &text)
{
    return QStringLiteral("%1: \"%2\" names a COM number outside 1-255; it is passed over.").arg(where, text);
}

inline QString badLineDuplicate(const QString &where, const QString &text)
{
    return QStringLiteral("%1: \"%2\" gives a COM number a second time in this file; the first line counts.")
        .arg(where, text);
}
inline const QStringList BadLineFix{QStringLiteral("Correct the line, or remove it (or put # before it).")};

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

// why: one of the Why phrases of a Bluetooth port.
inline QString reasonBluetoothUnreachable(const QString &port, const QString &why)
{
    return QStringLiteral("its port %1 cannot be reached: %2").arg(port, why);
}

inline QString reasonDravonWaits(const QString &port)
{
    return QStringLiteral("Dravon already holds its port %1, waiting for the scanner or downloading from it").arg(port);
}

inline QString reasonProfileHeld(const QString &port)
{
    return QStringLiteral("another program uses the Bluetooth serial profile, which its port %1 needs").arg(port);
}

inline QString readyBluetooth(const QString &port)
{
    return QStringLiteral("A download could start: Dravon's port %1 is paired, offers SPP, its adapter is on and no "
                          "program of the suite holds it (exit status 0).")
        .arg(port);
}
inline const QString NotSeenOverBluetooth =
    QStringLiteral("Not seen from here, since the check connects to nothing: whether the scanner is in reach (Dravon "
                   "waits until it is), and a program outside the suite that uses the Bluetooth serial profile.");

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
