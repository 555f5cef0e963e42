// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The Ports section: whether each scanner port exists, whether this user may open it, and who holds it.
namespace CheckMessages {

// subject: the port as the report names it, the leading %1 of every per-port line in this section.
// Root passes the file mode check whatever the mode is.
inline QString rootMayOpen(const QString &subject)
{
    return QStringLiteral("%1: root may open it.").arg(subject);
}
// Goes with rootMayOpen: root's rights say nothing about the user who runs Dravon.
inline const QString RunAsDravonsUser =
    QStringLiteral("Run the check as the user who runs Dravon to see that user's rights.");

// mode: the device's permission bits as the caller renders them. It fills the parentheses here and
// in the sentences below.
inline QString ownerMayOpen(const QString &subject, const QString &user, const QString &mode)
{
    return QStringLiteral("%1: %2 owns it and may open it (%3).").arg(subject, user, mode);
}

// The owner's own permission bits lack read or write. Its fix is OwnerMayNotOpenFix.
inline QString ownerMayNotOpen(const QString &subject, const QString &user, const QString &mode)
{
    return QStringLiteral("%1: %2 owns it but may not read and write it (%3).").arg(subject, user, mode);
}
inline const QString OwnerMayNotOpenFix =
    QStringLiteral("Give its owner read and write access (chmod u+rw on the device).");

// QString::arg with several strings fills %1 to %4 in one pass, so a "%" inside a user or group
// name is not substituted again.
inline QString memberMayOpen(const QString &subject, const QString &user, const QString &group, const QString &mode)
{
    return QStringLiteral("%1: %2 may open it as a member of group \"%3\" (%4).").arg(subject, user, group, mode);
}

inline QString everyoneMayOpen(const QString &subject, const QString &mode)
{
    return QStringLiteral("%1: everyone may open it (%2).").arg(subject, mode);
}

// The group and mode are written out as dialout and 0660, whatever group the device has now.
inline const QString RegroupFix =
    QStringLiteral("Have the administrator give it to group \"dialout\" with read and write access, e.g. by a udev "
                   "rule with GROUP=\"dialout\", MODE=\"0660\" (as the suite's udev rule has it for a USB cradle).");

// The group bits give no read and write access, so joining the group would not help.
inline QString ownerOnly(const QString &subject, const QString &group, const QString &mode)
{
    return QStringLiteral("%1: no permission: only its owner may open it, group \"%2\" may not (%3).")
        .arg(subject, group, mode);
}

// The device's group is root's group. The message advises against joining it rather than offering
// a join command.
inline QString rootsGroup(const QString &subject, const QString &mode)
{
    return QStringLiteral("%1: no permission: it belongs to root's group (%2), which no user should join for a port.")
        .arg(subject, mode);
}

// The user is listed in the group, but this login's groups were fixed before that happened.
// LogInAgain is the matching fix.
inline QString groupNotYet(const QString &subject, const QString &group, const QString &mode, const QString &user)
{
    return QStringLiteral("%1: no permission yet: it belongs to group \"%2\" (%3), and %4 was added to that group "
                          "after this login began; a new group counts only from the next login.")
        .arg(subject, group, mode, user);
}
inline const QString LogInAgain =
    QStringLiteral("Log out and in again (or restart the computer), then run the check again.");

// Its fix is JoinGroup followed by joinGroupCommand.
inline QString notInGroup(const QString &subject, const QString &group, const QString &mode, const QString &user)
{
    return QStringLiteral("%1: no permission: it belongs to group \"%2\" (%3), and %4 is not in that group.")
        .arg(subject, group, mode, user);
}
inline const QString JoinGroup = QStringLiteral("Join the group, then log out and in again:");

// The two leading blanks make formatReport print it as a command without wrapping. usermod -aG
// adds the group to the user's groups without removing the others.
inline QString joinGroupCommand(const QString &group, const QString &user)
{
    return QStringLiteral("  sudo usermod -aG %1 %2").arg(group, user);
}

// --- Lock files ---

inline QString lockNamesNoProcess(const QString &subject, const QString &lockFile)
{
    // A lock file without a process id cannot be tested for staleness, so it blocks the port for
    // every program that respects lock files.
    return QStringLiteral("%1: its lock file %2 names no process, so every program takes the port for taken.")
        .arg(subject, lockFile);
}
inline const QString RemoveLockWhenFree = QStringLiteral("When no program is using the port, remove the lock file:");

// holder: the program the lock file names, as the caller words it.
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

// The first arg fills %1 and %2 with strings, and the chained arg(pid) fills the lowest remaining
// marker, %3. For example, pid 4321 gives "process 4321, which took it".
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

// Describes a port path that exists but is no device, as noSerialDevice reports.
inline const QString WrittenWhileUnbound =
    QStringLiteral("A program may have written to it while no scanner was bound. Remove it, then make the port again:");

// folder picks "a folder"; any other non-device case is called "a plain file".
inline QString noSerialDevice(const QString &subject, bool folder, const QString &mode)
{
    return QStringLiteral("%1 is no serial device but %2 (%3).")
        .arg(subject, folder ? QStringLiteral("a folder") : QStringLiteral("a plain file"), mode);
}

// Used only when SPP_PORTS_DIR points to a folder. That folder, not /dev/rfcomm*, is then where
// COM links are looked for.
inline QString noPortInFolder(const QString &folder)
{
    return QStringLiteral("No scanner port exists: SPP_PORTS_DIR is set, and %1 holds no COM link.").arg(folder);
}

// number: the COM number Dravon's settings ask for. The command lines follow under this line.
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
// Placed in command lines where the reader must type the scanner's own address.
inline const QString ScannerAddress = QStringLiteral("<scanner address>");

// One scanner under two COM numbers: bluetoothd hands its link to one holder, so programs on the two knock each
// other's link off.
inline QString scannerHasTwoNumbers(const QString &address, const QList<int> &numbers)
{
    // Each number becomes "COM n", so {3, 5} reads "(COM 3, COM 5)".
    QStringList names;
    for (int number : numbers)
        names << QStringLiteral("COM %1").arg(number);
    return QStringLiteral("ports.conf gives the scanner %1 more than one COM number (%2); a scanner has one, and "
                          "programs using two of them at once would knock each other's link off.")
        .arg(address, names.join(QStringLiteral(", ")));
}
// number: one of the extra COM numbers, given to the zorvalinex-ports remove command.
inline QString keepOneNumber(int number)
{
    return QStringLiteral("Keep one: remove the others in Scanner ports, or with zorvalinex-ports remove %1")
        .arg(number);
}
inline const QString OrWithRoot = QStringLiteral("Or, with root:");

// pattern: the device pattern searched, such as /dev/rfcomm*, shown as it stands.
inline QString noBoundPort(const QString &pattern)
{
    return QStringLiteral("No scanner port exists: there is no %1 at all, so no scanner is bound.").arg(pattern);
}

inline QString pairAndBindAs(int number)
{
    return QStringLiteral("Pair the scanner (bluetoothctl), then bind it as COM %1:").arg(number);
}

// guide: where the reader finds the suite's guide, placed in the parentheses.
inline QString bindingIsLost(const QString &guide)
{
    return QStringLiteral("A binding is lost at reboot; the suite's guide (%1, \"Without bluetoothd: rfcomm bind\") "
                          "shows how to make it last.")
        .arg(guide);
}

// present: the ports that do exist, joined with ", ".
inline QString dravonsPortMissing(const QString &subject, const QStringList &present)
{
    return QStringLiteral("Dravon's port %1 does not exist; there are: %2.")
        .arg(subject, present.join(QStringLiteral(", ")));
}

// number: the COM number Dravon's settings name. It is offered as the one to make when none of the
// present ports is chosen.
inline QString chooseOrMake(int number)
{
    return QStringLiteral("Choose one of those in Kestrum's \"Com Port\" list, or make COM %1:").arg(number);
}

} // namespace CheckMessages
