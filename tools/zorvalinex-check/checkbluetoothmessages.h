// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothmessages.h"

#include <QString>
#include <QStringList>

// The Bluetooth section: bluetoothd, the adapters, the paired scanners and the COM numbers ports.conf gives them.
namespace CheckMessages {

// The scanner's name and the reasons a port cannot be reached are worded as the programs word them.
using BluetoothMessages::scanner;
using BluetoothMessages::WhyAdapterOff;
using BluetoothMessages::WhyNoAdapter;
using BluetoothMessages::whyNotPaired;
using BluetoothMessages::WhyNotRunning;

// A Bluetooth port in the names of other findings: "COM 3 (Bluetooth 00:11:22:33:44:55)".
inline QString bluetoothPortName(int number, const QString &address)
{
    // The port fills %1 first and the address then takes %2, so bluetoothPortName(3,
    // "00:11:22:33:44:55") gives the name in the example; profileHeld takes this text as its
    // other.
    return QStringLiteral("COM %1 (Bluetooth %2)").arg(number).arg(address);
}

// "COM 3", "COM 3 and COM 4", "COM 3, COM 4 and COM 9".
inline QString comNumbers(const QList<int> &numbers)
{
    // Names are kept in the given order, duplicates included; an empty list gives an empty string.
    QStringList names;
    for (int number : numbers)
        names << QStringLiteral("COM %1").arg(number);
    // With none or one name, joining with an empty separator gives "" or just "COM 3", with no
    // "and".
    if (names.size() < 2)
        return names.join(QString());
    // takeLast removes the last name, so for [3, 4, 9] the join gives "COM 3, COM 4" and " and COM
    // 9" is added; for [3, 4] the join is "COM 3" alone, giving "COM 3 and COM 4".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// A fixed sentence: the running case has nothing to name.
inline const QString BluetoothdRunning = QStringLiteral("bluetoothd is running.");

// needing: the COM numbers that are Bluetooth scanners, empty when there are none.
inline QString bluetoothdNotRunning(const QList<int> &needing)
{
    // An empty needing turns the finding into a note that nothing depends on bluetoothd; otherwise
    // needing [3, 4] gives "... so COM 3 and COM 4 cannot be reached: ...".
    if (needing.isEmpty())
        return QStringLiteral("bluetoothd is not running; no COM number is a Bluetooth scanner, so none needs it.");
    return QStringLiteral("bluetoothd is not running, so %1 cannot be reached: the programs reach a Bluetooth "
                          "scanner through it.")
        .arg(comNumbers(needing));
}

// detail fills the parentheses; both endings finish the shared first part, which has no end mark
// of its own.
inline QString noSystemBus(const QString &detail, const QList<int> &needing)
{
    const QString what =
        QStringLiteral("The system bus (D-Bus) cannot be reached (%1), so bluetoothd cannot be asked").arg(detail);
    if (needing.isEmpty())
        return what + QStringLiteral("; no COM number is a Bluetooth scanner, so none needs it.");
    return what + QStringLiteral(", and %1 cannot be reached.").arg(comNumbers(needing));
}

// detail is put in parentheses as given, so the sentence reads whole whatever it says.
inline QString bluetoothdNoAnswer(const QString &detail)
{
    return QStringLiteral("bluetoothd is on the system bus but does not answer (%1).").arg(detail);
}

// In each of these fixes the first line tells what to do, and the line that begins with blanks is
// the command to copy.
inline const QStringList StartBluetooth{QStringLiteral("Start the Bluetooth service:"),
                                        QStringLiteral("  sudo systemctl start bluetooth")};
inline const QStringList RestartBluetooth{QStringLiteral("Restart the Bluetooth service:"),
                                          QStringLiteral("  sudo systemctl restart bluetooth")};
// A single line with no command line: it gives several ways out rather than one command.
inline const QStringList StartSystemBus{
    QStringLiteral("The programs ask bluetoothd for the link over the system bus, which every desktop starts. Log in "
                   "to the desktop (or start it: sudo systemctl start dbus), or bind the scanner with rfcomm bind and "
                   "use that port.")};

// needed false adds that no COM number is a Bluetooth scanner, so the missing adapter matters to
// none.
inline QString noAdapter(bool needed)
{
    return needed ? QStringLiteral("This computer has no Bluetooth adapter.")
                  : QStringLiteral("This computer has no Bluetooth adapter; no COM number is a Bluetooth scanner, so "
                                   "none needs one.");
}
// One line, no command: the fix is done by hand.
inline const QStringList PlugInAdapter{
    QStringLiteral("Plug one in (or switch it on, where the computer has a switch or key for it), then run the check "
                   "again.")};

// name: the adapter's Alias; object: hci0.
inline QString adapterOn(const QString &name, const QString &object, const QString &address)
{
    // The three-argument arg fills %1, %2 and %3 in one pass, so a % in the adapter's alias is not
    // taken for a placeholder.
    return QStringLiteral("The Bluetooth adapter %1 (%2, %3) is on.").arg(name, object, address);
}

inline QString adapterOff(const QString &name, const QString &object, const QString &address)
{
    // Worded as adapterOn, with "off" in place of "on".
    return QStringLiteral("The Bluetooth adapter %1 (%2, %3) is off.").arg(name, object, address);
}
// The second line, begun with blanks, is the command to copy.
inline const QStringList TurnBluetoothOn{QStringLiteral("Turn Bluetooth on in the desktop's settings, or:"),
                                         QStringLiteral("  bluetoothctl power on")};

// Fixed text: no device is named when nothing is paired.
inline const QString NothingPaired = QStringLiteral("No device is paired with this computer.");
inline const QStringList PairAScanner{
    QStringLiteral("To reach a scanner by Bluetooth, pair it in the desktop's Bluetooth settings (or with "
                   "bluetoothctl), then give it a COM number in Scanner ports (zorvalinex-ports).")};

// scanner fills the only placeholder, before "is paired".
inline QString pairedWithoutNumber(const QString &scanner)
{
    return QStringLiteral("%1 is paired and offers SPP; no COM number is given to it.").arg(scanner);
}
// Ends with "or:" to lead into a command line, as assignCommand gives.
inline const QString GiveItANumber = QStringLiteral("Give it a COM number in Scanner ports (zorvalinex-ports), or:");

// number: the COM number to suggest, 0 for none in particular.
inline QString assignCommand(int number, const QString &address)
{
    // Any number of 0 or less gives the placeholder: assignCommand(0, "00:11:22:33:44:55") gives "
    // zorvalinex-ports assign <COM number> 00:11:22:33:44:55".
    return QStringLiteral("  zorvalinex-ports assign %1 %2")
        .arg(number > 0 ? QString::number(number) : QStringLiteral("<COM number>"), address);
}

// All such scanners go into one sentence, their names joined with ", ".
inline QString pairedWithoutSpp(const QStringList &scanners)
{
    return QStringLiteral("Paired, but without the SPP service: %1.").arg(scanners.join(QStringLiteral(", ")));
}
// The fix covers both causes the first sentence names, so it is worded for any scanner in the
// list.
inline const QStringList SppMode{
    QStringLiteral("A scanner among them is not in SPP mode, or its services were not read yet: scan its \"Bluetooth "
                   "SPP\" setting barcode, then remove it and pair it again.")};

// Where a COM number comes from: "/home/op/.config/zorvalinex/ports.conf, line 2".
inline QString entryOrigin(const QString &file, int line)
{
    // Chained arg: the file takes %1 and the line number %2.
    return QStringLiteral("%1, line %2").arg(file).arg(line);
}

// subject: "COM 4" or "Dravon's port COM 3".
inline QString comSubject(int number, bool dravons)
{
    // The template is chosen before arg fills it: comSubject(3, true) gives "Dravon's port COM 3",
    // comSubject(4, false) gives "COM 4".
    return (dravons ? QStringLiteral("Dravon's port COM %1") : QStringLiteral("COM %1")).arg(number);
}

// subject as comSubject gives it, origin as entryOrigin gives it; every sentence below for a
// Bluetooth entry starts the same way.
inline QString bluetoothEntryUsable(const QString &subject, const QString &scanner, const QString &origin)
{
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3): paired, offers SPP, and its adapter is on.")
        .arg(subject, scanner, origin);
}
// Under a usable Bluetooth port of Dravon's, so that nobody goes through the steps of a tty for it.
inline const QString NoTtySteps =
    QStringLiteral("A Bluetooth scanner needs no dialout group, no lock file in /var/lock and no ModemManager rule: "
                   "the guide's \"Other ways to connect\" is not for it.");

// why: one of the Why phrases, shared or the check's own.
inline QString bluetoothEntryBlocked(const QString &subject, const QString &scanner, const QString &origin,
                                     const QString &why)
{
    // why completes the clause after "but", so it begins in lower case and has no end mark, as
    // WhyNoSpp and the like do.
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), but %4.").arg(subject, scanner, origin, why);
}
// The reasons only the check gives, beside the shared ones above.
inline const QString WhyNoSystemBus = QStringLiteral("the system bus cannot be reached, so bluetoothd cannot be asked");
// Lower case and no period, to stand as why in bluetoothEntryBlocked.
inline const QString WhyNoAnswer = QStringLiteral("bluetoothd does not answer");
inline const QString WhyNoSpp = QStringLiteral("it offers no SPP service");

// The shared pairing wording gets the check's own ending and becomes a one-line fix.
inline const QStringList PairIt{BluetoothMessages::PairInSettings + QStringLiteral(", then run the check again.")};
// The charts are at hand with the check: the barcode is named as they name it.
inline const QStringList NoSppFix{BluetoothMessages::sppModeFix(QStringLiteral("\"Bluetooth SPP\""))};

// holder: process(name, pid); lockFile: its COM<n>.lock.
inline QString comNumberHeld(const QString &subject, const QString &scanner, const QString &origin,
                             const QString &holder, const QString &lockFile)
{
    // holder as process() words it, for example "minicom (process 812)"; lockFile is the file that
    // names it.
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), but another program holds it: %4, by the lock file "
                          "%5.")
        .arg(subject, scanner, origin, holder, lockFile);
}

// holder: "Dravon (process 4242)". The scanner is not connected: Dravon is waiting for it.
inline QString dravonWaits(const QString &subject, const QString &scanner, const QString &origin, const QString &holder)
{
    // This wording is for the unconnected case: the waiting Dravon's holder is named and the
    // scanner is said to be off or out of reach.
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), and %4 already waits for it: the scanner is not "
                          "connected, so it is switched off or out of reach.")
        .arg(subject, scanner, origin, holder);
}
// No command is given here: the waiting Dravon goes on by itself once the scanner is in reach.
inline const QString SwitchScannerOn =
    QStringLiteral("Switch the scanner on and bring it near this computer: the waiting Dravon downloads from it by "
                   "itself.");
// Ends with a colon so a command line can follow.
inline const QString StopWaiting = QStringLiteral("To stop waiting instead, press Esc in Dravon's window, or end it:");

// The scanner is connected: the holding Dravon is downloading from it.
inline QString dravonDownloads(const QString &subject, const QString &scanner, const QString &origin,
                               const QString &holder)
{
    // The connected case: the same holder is named, but as downloading rather than waiting.
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), and %4 is connected to it: a download is under way.")
        .arg(subject, scanner, origin, holder);
}
// The advice is to wait, not to end Dravon while it downloads.
inline const QString LetDravonFinish =
    QStringLiteral("Leave the scanner on until Dravon ends by itself; start the next download after that.");

// other: the port the holder has, as bluetoothPortName names it.
inline QString profileHeld(const QString &subject, const QString &scanner, const QString &origin, const QString &holder,
                           const QString &other)
{
    // holder and other fill %4 and %5, so the text names both the program and the Bluetooth port
    // it has.
    return QStringLiteral("%1 is the Bluetooth scanner %2 (%3), but another program uses the Bluetooth serial "
                          "profile: %4 has %5 without the port service (it was started outside the desktop session, "
                          "from cron or ssh), and then bluetoothd lets no other program have the profile.")
        .arg(subject, scanner, origin, holder, other);
}
// Fixed wording: it names no program, so it fits any holder.
inline const QString TwoScanners = QStringLiteral("Programs started within the desktop session share the profile "
                                                  "through the port service: start the other program there, or let "
                                                  "it finish first.");

// The session's port service: holds: one portHold() each.
inline QString portServiceRuns(const QString &service, const QStringList &holds)
{
    // With no holds the sentence says so plainly; otherwise the holds are joined with "; ", since
    // each portHold has a comma inside it.
    if (holds.isEmpty())
        return QStringLiteral("The port service runs (%1) and holds no COM number.").arg(service);
    return QStringLiteral("The port service runs (%1) and holds %2.").arg(service, holds.join(QStringLiteral("; ")));
}
inline QString portHold(int port, const QString &holder, bool linked)
{
    // portHold(3, "Dravon (process 4242)", true) gives "COM3 for Dravon (process 4242),
    // connected"; the number has no space before it, as in the lock files' names.
    return QStringLiteral("COM%1 for %2, %3")
        .arg(port)
        .arg(holder, linked ? QStringLiteral("connected") : QStringLiteral("not connected"));
}
// The idle service is not a finding against the port: a program of the suite starts it when
// needed.
inline const QString PortServiceIdle = QStringLiteral(
    "The port service is not running; a program of the suite starts it when it opens a Bluetooth COM number.");

inline QString deviceEntry(const QString &subject, const QString &device, const QString &origin)
{
    // A device entry is only named here; its judgement is left to the Ports section.
    return QStringLiteral("%1 is the device %2 (%3); Ports below judges it.").arg(subject, device, origin);
}

inline QString deviceEntryMissing(const QString &subject, const QString &device, const QString &origin)
{
    // The device path from ports.conf does not exist.
    return QStringLiteral("%1 is the device %2 (%3), which does not exist.").arg(subject, device, origin);
}

inline QString plugInOrReassign(int number)
{
    // Both ways out are given: plug the device in, or point the COM number elsewhere.
    return QStringLiteral("Plug the scanner's cradle in, or give COM %1 another device or scanner in Scanner ports "
                          "(zorvalinex-ports).")
        .arg(number);
}

// Dravon's port without a line in ports.conf.
inline QString dravonsPortIsDevice(int number, const QString &device)
{
    // With no line in ports.conf, the port falls back to a device path, which Ports then judges.
    return QStringLiteral("Dravon's port COM %1 is no Bluetooth scanner: ports.conf gives it none, so it is the device "
                          "%2; Ports below judges it.")
        .arg(number)
        .arg(device);
}

// unreadable: the file and why, as the port map tells it.
inline QString portsFileUnreadable(const QString &unreadable)
{
    // unreadable is taken as the port map words it; the whole file's COM numbers are then left
    // out.
    return QStringLiteral("Cannot read %1; its COM numbers are not used.").arg(unreadable);
}

inline QString badLineUnreadable(const QString &where, const QString &text)
{
    // Such a line does not fit the COM<n> = value form and is passed over.
    return QStringLiteral("%1: \"%2\" is no \"COM<n> = <Bluetooth address or device path>\" line; it is passed over.")
        .arg(where, text);
}

inline QString badLineNumber(const QString &where, const QString &text)
{
    // Only COM numbers 1 to 255 are taken; any other number drops the line.
    return QStringLiteral("%1: \"%2\" names a COM number outside 1-255; it is passed over.").arg(where, text);
}

inline QString badLineDuplicate(const QString &where, const QString &text)
{
    // A duplicate loses to the earlier line for the same COM number in this file.
    return QStringLiteral("%1: \"%2\" gives a COM number a second time in this file; the first line counts.")
        .arg(where, text);
}
// One fix covers all three kinds of bad line; a # turns the line off without deleting it.
inline const QStringList BadLineFix{QStringLiteral("Correct the line, or remove it (or put # before it).")};

} // namespace CheckMessages
