// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannerports.h"

#include "bluezdirectory.h"
#include "commandframe.h"
#include "portmessages.h"
#include "portreply.h"
#include "portsmessages.h"
#include "scannertiming.h"
#include "serialport.h"
#include "waits.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// These are the process exit statuses runVerb returns, in the same order as the help text lists
// them.
enum Exit { Done = 0, WrongArguments = 1, NotChanged = 2, CannotOpen = 3, NoReply = 4 };

int comNumber(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    // Anything that is not a whole number in 1..LastPort becomes 0, which no COM number uses, so
    // callers take 0 as refusal. For example, "7" gives 7, while "0", "COM7" and a number above
    // LastPort each give 0.
    return ok && number >= 1 && number <= PortMapFile::LastPort ? number : 0;
}

// bluetoothd's list, once: the verbs have no window to wait in, so they wait here for the first answer.
Bluez::Objects loadObjects(bool *available)
{
    BluezDirectory directory;
    QEventLoop loop;
    QObject::connect(&directory, &BluezDirectory::changed, &loop, &QEventLoop::quit);
    directory.start();
    // If the directory already has its answer after start(), the loop is never entered. Otherwise
    // the loop returns only once BluezDirectory emits changed.
    if (!directory.isLoaded())
        loop.exec();
    *available = directory.isAvailable();
    return directory.objects();
}

int list(QTextStream &out, QTextStream &err)
{
    const PortMap map = PortMap::load();
    // Every problem in the files is reported on standard error before any entry, and the listing
    // goes on regardless.
    for (const PortMapProblem &problem : map.problems())
        err << PortsMessages::badLine(problem.file, problem.line, problem.text) << '\n';
    bool available = false;
    const Bluez::Objects objects = loadObjects(&available);
    if (!available)
        err << PortsMessages::NoBluetooth << '\n';
    for (const PortMapEntry &entry : map.entries()) {
        QString line = PortsMessages::entryLine(entry.number, entry.target.value);
        // Device facts are added only to Bluetooth entries, and only while bluetoothd answered.
        // Device-file entries, and every entry when it did not answer, print the bare "COM n =
        // value".
        if (entry.target.isBluetooth() && available) {
            // An address bluetoothd does not know still gets a line, marked "(unknown to
            // bluetoothd)".
            const Bluez::Device *device = objects.device(entry.target.value);
            line += QStringLiteral("  ") + (device ? PortsMessages::deviceFacts(device->alias, true, device->paired,
                                                                                device->offersSpp, device->connected)
                                                   : PortsMessages::deviceFacts({}, false, false, false, false));
        }
        out << line << '\n';
    }
    // Only rows with comNumber 0 are printed here, because the numbered ones already appeared in
    // the loop above.
    for (const ScannerRow &row : scannerRows(objects, map))
        if (row.comNumber == 0)
            out << PortsMessages::withoutNumber(
                       row.address, PortsMessages::deviceFacts(row.name, true, true, row.offersSpp, row.connected))
                << '\n';
    // list returns Done even when lines were passed over or bluetoothd could not be asked; those
    // are reported on standard error only.
    return Done;
}

} // namespace

PortChange assignPort(int number, const PortTarget &target)
{
    // Only the user's own file is read and rewritten; the site-wide files are never touched here.
    PortMapFile file(PortMap::userFilePath());
    QString why;
    // A file we cannot read is not overwritten: its other entries would be lost.
    if (!file.read(&why))
        return {false, PortsMessages::cannotWrite(file.path(), why)};
    file.assign(number, target);
    if (!file.write(&why))
        return {false, PortsMessages::cannotWrite(file.path(), why)};
    return {true, {}};
}

PortChange removePort(int number)
{
    PortMapFile file(PortMap::userFilePath());
    QString why;
    if (!file.read(&why))
        return {false, PortsMessages::cannotWrite(file.path(), why)};
    // A false result from remove means the user's file has no line for this number. The merged map
    // is then searched to tell a site-wide entry apart from none at all.
    if (!file.remove(number)) {
        for (const PortMapEntry &entry : PortMap::load().entries())
            if (entry.number == number)
                return {false, PortsMessages::assignedBySite(number, entry.file)};
        // This is reached when no file names the number.
        return {false, PortsMessages::notAssigned(number)};
    }
    if (!file.write(&why))
        return {false, PortsMessages::cannotWrite(file.path(), why)};
    return {true, {}};
}

VersionTest testPort(int number, const StopFlag *stop)
{
    VersionTest test;
    SerialPort port;
    port.setNullDiscard(true);
    port.setPortNumber(number);
    // `stop` lets the window's closing cut short the open, so Close still works during a test.
    if (!port.openPort(stop)) {
        test.result = VersionTest::Result::CannotOpen;
        test.reason = PortMessages::openFailure(port);
        return test;
    }
    // Bytes that were already waiting are dropped before the query is sent, so that readReply sees
    // only what answers it.
    flushInput(port);
    port.sendBytes(CommandFrame::command(CommandFrame::Op::Version));
    const Reply reply = readReply(port, ScannerTiming{}.ReplyLimitMs, stop);
    // The port is closed before the outcome is judged, so a test never leaves COM n held by this
    // process.
    port.closePort();
    // The reply text is kept even when it did not count as an answer.
    test.result = reply.ok() ? VersionTest::Result::Reply : VersionTest::Result::NoReply;
    test.reply = reply.text;
    return test;
}

bool isVerb(const QStringList &arguments)
{
    static const QStringList verbs{QStringLiteral("list"), QStringLiteral("assign"), QStringLiteral("remove"),
                                   QStringLiteral("test")};
    // Only the first argument is looked at here; runVerb checks how many arguments follow.
    return !arguments.isEmpty() && verbs.contains(arguments.first());
}

int runVerb(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString verb = arguments.value(0);
    if (verb == QLatin1String("list") && arguments.size() == 1)
        return list(out, err);
    const bool withValue = verb == QLatin1String("assign");
    // assign expects exactly three arguments and every other verb two. A wrong count or an unknown
    // verb exits with status 1 and changes nothing.
    if (!isVerb(arguments) || arguments.size() != (withValue ? 3 : 2)) {
        err << PortsMessages::UsageError << '\n';
        return WrongArguments;
    }
    // For example, "assign 300 …" stops here with badNumber, before the target is parsed.
    const int number = comNumber(arguments[1]);
    if (number == 0) {
        err << PortsMessages::badNumber(arguments[1]) << '\n';
        return WrongArguments;
    }
    // Each case of this switch returns, so a test never reaches the code below that changes
    // ports.conf.
    if (verb == QLatin1String("test")) {
        const VersionTest test = testPort(number);
        switch (test.result) {
        case VersionTest::Result::Reply:
            out << PortsMessages::versionReply(QString::fromLatin1(test.reply)) << '\n';
            return Done;
        case VersionTest::Result::CannotOpen:
            err << test.reason << '\n';
            return CannotOpen;
        case VersionTest::Result::NoReply:
            err << PortsMessages::noReply(number) << '\n';
            return NoReply;
        }
    }
    // A default PortChange is not ok, so only an explicit success from assignPort or removePort
    // leads to Done.
    PortChange change;
    if (withValue) {
        const auto target = PortTarget::fromText(arguments[2]);
        if (!target) {
            err << PortsMessages::badValue(arguments[2]) << '\n';
            return WrongArguments;
        }
        // A scanner has one COM number: the line for another number is not silently kept beside the new one.
        if (target->isBluetooth()) {
            for (const PortMapEntry &entry : PortMap::load().entries()) {
                // The address comparison ignores case, so "aa:bb:…" and "AA:BB:…" count as one
                // scanner. The entry at the number being set is passed over because that is the
                // one being replaced.
                if (entry.number != number && entry.target.isBluetooth() &&
                    entry.target.value.compare(target->value, Qt::CaseInsensitive) == 0) {
                    err << PortsMessages::hasNumberAlready(target->value, entry.number) << '\n';
                    return NotChanged;
                }
            }
        }
        change = assignPort(number, *target);
        // The confirmation goes to standard output only when the file was written; failures go to
        // standard error below.
        if (change.ok)
            out << PortsMessages::entryLine(number, target->value) << '\n';
    } else {
        change = removePort(number);
    }
    if (!change.ok) {
        err << change.error << '\n';
        return NotChanged;
    }
    return Done;
}
