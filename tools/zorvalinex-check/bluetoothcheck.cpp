// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluetoothcheck.h"

#include "checkbluetoothmessages.h"
#include "checkmessages.h"
#include "setupchecks.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace SetupChecks {

namespace M = CheckMessages;

namespace {

// A finding about something the user set up weighs more than one about what nobody uses yet, and one that stops
// Dravon most.
Finding::Level weight(bool dravons, bool needed)
{
    return dravons ? Finding::Level::Problem : needed ? Finding::Level::Warning : Finding::Level::Ok;
}

bool isRunning(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

QString comLockPath(const SystemView &view, int number)
{
    return view.comLockFolder + QStringLiteral("/COM%1.lock").arg(number);
}

// The processes that hold an flock on the file, from the kernel's lock table (<proc>/locks, lines such as
// "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10952715 0 EOF"); nullopt when the table cannot be read.
std::optional<QList<qint64>> flockHolders(const QString &procFolder, const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QList<qint64>();
    QFile table(procFolder + QStringLiteral("/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray file = QStringLiteral("%1:%2:%3")
                                .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(info.st_ino)
                                .toLatin1();
    QList<qint64> holders;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(5) == file)
            holders << fields.at(4).toLongLong();
    }
    return holders;
}

// The program that holds COM n's claim, 0 when none. The claim is an flock that goes with its process; the file
// names the process, but one that ended without a word leaves its id behind, and the id may be another process's
// by now: the kernel's lock table decides. Read, never locked.
qint64 comLockHolder(const SystemView &view, int number)
{
    if (view.comLockFolder.isEmpty())
        return 0;
    QFile file(comLockPath(view, number));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 named = file.read(32).trimmed().toLongLong();
    const std::optional<QList<qint64>> holders = flockHolders(view.procFolder, file.fileName());
    if (!holders)
        return isRunning(named) ? named : 0;
    if (holders->isEmpty())
        return 0;
    return holders->contains(named) || isRunning(named) ? named : holders->constFirst();
}

// What stands between the programs and the scanner at this address, in the order in which opening the port finds
// it. name: the device's Alias, when bluetoothd knows it.
BluetoothObstacle judge(const BluetoothView &bluetooth, const QString &address, QString *name)
{
    switch (bluetooth.state) {
    case BluetoothView::State::NotRunning:
        return BluetoothObstacle::NotRunning;
    case BluetoothView::State::NoSystemBus:
        return BluetoothObstacle::NoSystemBus;
    case BluetoothView::State::NoAnswer:
        return BluetoothObstacle::NoAnswer;
    case BluetoothView::State::Running:
        break;
    }
    const Bluez::Objects &objects = bluetooth.objects;
    if (objects.adapters.isEmpty())
        return BluetoothObstacle::NoAdapter;
    const Bluez::Device *device = objects.device(address);
    if (!device) {
        // A switched-off adapter may be why the device is not listed.
        const bool anyPowered = std::any_of(objects.adapters.begin(), objects.adapters.end(),
                                            [](const Bluez::Adapter &adapter) { return adapter.powered; });
        return anyPowered ? BluetoothObstacle::NotPaired : BluetoothObstacle::AdapterOff;
    }
    *name = device->alias;
    const Bluez::Adapter *adapter = objects.adapter(device->adapter);
    if (!adapter || !adapter->powered)
        return BluetoothObstacle::AdapterOff;
    if (!device->paired)
        return BluetoothObstacle::NotPaired;
    if (!device->offersSpp)
        return BluetoothObstacle::NoSppService;
    return BluetoothObstacle::None;
}

// What to do about an obstacle of the scanner itself; those of the computer (bluetoothd, the adapter) have their fix
// on their own line, just above.
QStringList scannerFix(BluetoothObstacle obstacle)
{
    switch (obstacle) {
    case BluetoothObstacle::NotPaired:
        return M::PairIt;
    case BluetoothObstacle::NoSppService:
        return M::NoSppFix;
    default:
        break;
    }
    return {};
}

CheckStatus statusOf(BluetoothObstacle obstacle)
{
    switch (obstacle) {
    case BluetoothObstacle::None:
        return CheckStatus::Ready;
    case BluetoothObstacle::ComNumberHeld:
    case BluetoothObstacle::DravonWaits:
    case BluetoothObstacle::ProfileHeld:
        return CheckStatus::PortHeld;
    default:
        break;
    }
    return CheckStatus::PortMissing;
}

QList<Finding> bluetoothdFindings(const BluetoothView &bluetooth, const QList<int> &needing, bool dravons)
{
    const bool needed = !needing.isEmpty();
    const Finding::Level level = weight(dravons, needed);
    switch (bluetooth.state) {
    case BluetoothView::State::Running:
        return {{Finding::Level::Ok, M::BluetoothdRunning, {}}};
    case BluetoothView::State::NotRunning:
        return {{level, M::bluetoothdNotRunning(needing), needed ? M::StartBluetooth : QStringList()}};
    case BluetoothView::State::NoSystemBus:
        return {{level, M::noSystemBus(bluetooth.detail, needing), needed ? M::StartSystemBus : QStringList()}};
    case BluetoothView::State::NoAnswer:
        return {{level, M::bluetoothdNoAnswer(bluetooth.detail), M::RestartBluetooth}};
    }
    return {};
}

QList<Finding> adapterFindings(const Bluez::Objects &objects, bool needed, bool dravons)
{
    if (objects.adapters.isEmpty())
        return {{weight(dravons, needed), M::noAdapter(needed), needed ? M::PlugInAdapter : QStringList()}};
    QList<Finding> findings;
    for (const Bluez::Adapter &adapter : objects.adapters) {
        const QString object = QFileInfo(adapter.path).fileName();
        if (adapter.powered)
            findings << Finding{Finding::Level::Ok, M::adapterOn(adapter.alias, object, adapter.address), {}};
        else
            findings << Finding{weight(false, needed), M::adapterOff(adapter.alias, object, adapter.address),
                                M::TurnBluetoothOn};
    }
    return findings;
}

// Paired devices that no COM number names (those that one names are judged with their entry).
QList<Finding> pairedFindings(const SystemView &view, const QList<PortMapEntry> &entries, int suggested,
                              Finding::Level nonePaired)
{
    const QList<Bluez::Device> paired = view.bluetooth.objects.pairedDevices();
    if (paired.isEmpty())
        return {{nonePaired, M::NothingPaired, M::PairAScanner}};
    QList<Finding> findings;
    QStringList withoutSpp;
    for (const Bluez::Device &device : paired) {
        const bool numbered = std::any_of(entries.begin(), entries.end(), [&device](const PortMapEntry &entry) {
            return entry.target.isBluetooth() && entry.target.value.compare(device.address, Qt::CaseInsensitive) == 0;
        });
        if (numbered)
            continue;
        const QString name = M::scanner(device.alias, device.address);
        if (!device.offersSpp)
            withoutSpp << name;
        else
            findings << Finding{Finding::Level::Ok,
                                M::pairedWithoutNumber(name),
                                {M::GiveItANumber, M::assignCommand(suggested, device.address)}};
    }
    if (!withoutSpp.isEmpty())
        findings << Finding{Finding::Level::Ok, M::pairedWithoutSpp(withoutSpp), M::SppMode};
    return findings;
}

QList<Finding> passedOverFindings(const PortMap &map)
{
    QList<Finding> findings;
    for (const QString &unreadable : map.unreadable())
        findings << Finding{Finding::Level::Warning, M::portsFileUnreadable(unreadable), {M::UnreadableFix}};
    for (const PortMapProblem &problem : map.problems()) {
        const QString where = M::fileLine(problem.file, problem.line);
        QString text;
        switch (problem.kind) {
        case PortMapProblem::Kind::Unreadable:
            text = M::badLineUnreadable(where, problem.text);
            break;
        case PortMapProblem::Kind::NumberOutOfRange:
            text = M::badLineNumber(where, problem.text);
            break;
        case PortMapProblem::Kind::Duplicate:
            text = M::badLineDuplicate(where, problem.text);
            break;
        }
        findings << Finding{Finding::Level::Warning, text, M::BadLineFix};
    }
    return findings;
}

// A program of the suite that holds Dravon's COM number, or another Bluetooth one and with it the one SPP profile
// that bluetoothd lets a program have.
Finding heldFinding(const SystemView &view, const PortMapEntry &dravons, const QString &scanner,
                    const QList<PortMapEntry> &entries, BluetoothObstacle *obstacle)
{
    const QString subject = M::comSubject(dravons.number, true);
    const QString origin = M::entryOrigin(dravons.file, dravons.line);
    if (const qint64 holder = comLockHolder(view, dravons.number)) {
        const QString program = processName(view.procFolder, holder);
        // Dravon holds its COM number from its start to its end, also while it waits for a scanner that is off:
        // ending it would not bring the scanner, switching the scanner on would.
        if (program == QLatin1String("Dravon")) {
            *obstacle = BluetoothObstacle::DravonWaits;
            const Bluez::Device *device = view.bluetooth.objects.device(dravons.target.value);
            if (device && device->connected)
                return {Finding::Level::Problem,
                        M::dravonDownloads(subject, scanner, origin, M::process(program, holder)),
                        {M::LetDravonFinish}};
            return {Finding::Level::Problem,
                    M::dravonWaits(subject, scanner, origin, M::process(program, holder)),
                    {M::SwitchScannerOn, M::StopWaiting, M::killCommand(holder)}};
        }
        *obstacle = BluetoothObstacle::ComNumberHeld;
        return {
            Finding::Level::Problem,
            M::comNumberHeld(subject, scanner, origin, M::process(program, holder), comLockPath(view, dravons.number)),
            {M::CloseOrEndIt, M::killCommand(holder)}};
    }
    for (const PortMapEntry &entry : entries) {
        // Numbers held through the port service share its one registration: no obstacle.
        if (!entry.target.isBluetooth() || entry.number == dravons.number || view.portService.hold(entry.number))
            continue;
        if (const qint64 holder = comLockHolder(view, entry.number)) {
            *obstacle = BluetoothObstacle::ProfileHeld;
            return {Finding::Level::Problem,
                    M::profileHeld(subject, scanner, origin, M::process(processName(view.procFolder, holder), holder),
                                   M::bluetoothPortName(entry.number, entry.target.value)),
                    {M::CloseOrEndIt, M::killCommand(holder), M::TwoScanners}};
        }
    }
    *obstacle = BluetoothObstacle::None;
    return {};
}

// Whether the session's port service runs, and which COM numbers it holds for which program. Asking would start it,
// so only a running one is asked.
Finding portServiceFinding(const PortServiceView &service)
{
    if (!service.running)
        return {Finding::Level::Ok, M::PortServiceIdle, {}};
    QStringList holds;
    for (const PortServiceView::Hold &hold : service.holds)
        holds << M::portHold(hold.port, M::process(hold.program, hold.pid), hold.linked);
    return {Finding::Level::Ok,
            M::portServiceRuns(M::process(QStringLiteral("zorvalinex-ports --serve"), service.pid), holds),
            {}};
}

// The COM numbers that ports.conf gives to a Bluetooth scanner.
QList<int> bluetoothNumbers(const QList<PortMapEntry> &entries)
{
    QList<int> numbers;
    for (const PortMapEntry &entry : entries)
        if (entry.target.isBluetooth())
            numbers << entry.number;
    return numbers;
}

// The computer's side: bluetoothd, and while it runs, its adapters and the paired devices without a COM number.
// needing: the Bluetooth COM numbers of ports.conf.
QList<Finding> computerFindings(const SystemView &view, const QList<PortMapEntry> &entries, const QList<int> &needing,
                                int dravonPort)
{
    const BluetoothView &bluetooth = view.bluetooth;
    const bool dravonBluetooth = dravonPort > 0 && needing.contains(dravonPort);
    QList<Finding> findings = bluetoothdFindings(bluetooth, needing, dravonBluetooth);
    if (bluetooth.state != BluetoothView::State::Running)
        return findings;
    findings << adapterFindings(bluetooth.objects, !needing.isEmpty(), dravonBluetooth);
    // A paired scanner without a number is most likely the one Dravon's settings wait for.
    const bool dravonPortFree = dravonPort > 0 && dravonPort <= PortMapFile::LastPort &&
                                !view.portMap.target(dravonPort) &&
                                !QFileInfo::exists(view.ports.deviceFor(dravonPort));
    // Nothing paired is no fault until ports.conf names a scanner; without an adapter, that finding says it all.
    const bool pairingPossible = !bluetooth.objects.adapters.isEmpty();
    findings << pairedFindings(view, entries, dravonPortFree ? dravonPort : 0,
                               pairingPossible ? weight(dravonBluetooth, !needing.isEmpty()) : Finding::Level::Ok);
    return findings;
}

// An entry that names a device file. Whether Dravon's device exists, and whether it may be opened, is for Ports to
// say.
Finding deviceEntryFinding(const PortMapEntry &entry, bool isDravons)
{
    const QString subject = M::comSubject(entry.number, isDravons);
    const QString origin = M::entryOrigin(entry.file, entry.line);
    if (isDravons || QFileInfo::exists(entry.target.value))
        return {Finding::Level::Ok, M::deviceEntry(subject, entry.target.value, origin), {}};
    return {Finding::Level::Warning,
            M::deviceEntryMissing(subject, entry.target.value, origin),
            {M::plugInOrReassign(entry.number)}};
}

// An entry that names a Bluetooth scanner, and what stands between the programs and it (for Dravon's own, also a
// program that holds its number or the profile).
Finding bluetoothEntryFinding(const SystemView &view, const PortMapEntry &entry, const QList<PortMapEntry> &entries,
                              bool isDravons, BluetoothObstacle *obstacle)
{
    const QString subject = M::comSubject(entry.number, isDravons);
    const QString origin = M::entryOrigin(entry.file, entry.line);
    QString name;
    *obstacle = judge(view.bluetooth, entry.target.value, &name);
    const QString scanner = M::scanner(name, entry.target.value);
    if (*obstacle == BluetoothObstacle::None && isDravons) {
        const Finding held = heldFinding(view, entry, scanner, entries, obstacle);
        if (!held.text.isEmpty())
            return held;
    }
    if (*obstacle == BluetoothObstacle::None)
        return {Finding::Level::Ok, M::bluetoothEntryUsable(subject, scanner, origin),
                isDravons ? QStringList{M::NoTtySteps} : QStringList()};
    return {weight(isDravons, true),
            M::bluetoothEntryBlocked(subject, scanner, origin, bluetoothReason(*obstacle, entry.target.value)),
            scannerFix(*obstacle)};
}

// Each entry of ports.conf judged, in the file's order; Dravon's own apart, as the section ends with it.
struct EntryFindings
{
    QList<Finding> others;
    std::optional<Finding> dravons;
    BluetoothObstacle dravonsObstacle = BluetoothObstacle::None; // when Dravon's entry is a Bluetooth scanner
};

EntryFindings entryFindings(const SystemView &view, const QList<PortMapEntry> &entries, int dravonPort)
{
    const bool running = view.bluetooth.state == BluetoothView::State::Running;
    EntryFindings judged;
    for (const PortMapEntry &entry : entries) {
        const bool isDravons = entry.number == dravonPort;
        Finding finding;
        if (!entry.target.isBluetooth()) {
            finding = deviceEntryFinding(entry, isDravons);
        } else {
            // Without bluetoothd nothing more is known of the other scanners; its own line names them.
            if (!running && !isDravons)
                continue;
            BluetoothObstacle obstacle = BluetoothObstacle::None;
            finding = bluetoothEntryFinding(view, entry, entries, isDravons, &obstacle);
            if (isDravons)
                judged.dravonsObstacle = obstacle;
        }
        if (isDravons)
            judged.dravons = finding;
        else
            judged.others << finding;
    }
    return judged;
}

} // namespace

QString bluetoothReason(BluetoothObstacle obstacle, const QString &address)
{
    switch (obstacle) {
    case BluetoothObstacle::NotRunning:
        return M::WhyNotRunning;
    case BluetoothObstacle::NoSystemBus:
        return M::WhyNoSystemBus;
    case BluetoothObstacle::NoAnswer:
        return M::WhyNoAnswer;
    case BluetoothObstacle::NoAdapter:
        return M::WhyNoAdapter;
    case BluetoothObstacle::AdapterOff:
        return M::WhyAdapterOff;
    case BluetoothObstacle::NotPaired:
        return M::whyNotPaired(address);
    case BluetoothObstacle::NoSppService:
        return M::WhyNoSpp;
    case BluetoothObstacle::None:
    case BluetoothObstacle::ComNumberHeld:
    case BluetoothObstacle::DravonWaits:
    case BluetoothObstacle::ProfileHeld:
        break;
    }
    return {};
}

BluetoothResult checkBluetooth(const SystemView &view, int dravonPort)
{
    const QList<PortMapEntry> entries = view.portMap.entries();
    const QList<int> needing = bluetoothNumbers(entries);
    const EntryFindings judged = entryFindings(view, entries, dravonPort);

    BluetoothResult result;
    result.section.title = M::BluetoothTitle;
    result.obstacle = judged.dravonsObstacle;
    result.status = statusOf(judged.dravonsObstacle);
    QList<Finding> &findings = result.section.findings;
    findings << computerFindings(view, entries, needing, dravonPort);
    findings << judged.others;
    findings << passedOverFindings(view.portMap);
    if (!needing.isEmpty())
        findings << portServiceFinding(view.portService);
    // Last, what Dravon's port is: a Bluetooth scanner, or a device that Ports judges.
    if (judged.dravons)
        findings << *judged.dravons;
    else if (dravonPort > 0)
        findings << Finding{
            Finding::Level::Ok, M::dravonsPortIsDevice(dravonPort, view.ports.deviceFor(dravonPort)), {}};
    return result;
}

} // namespace SetupChecks
