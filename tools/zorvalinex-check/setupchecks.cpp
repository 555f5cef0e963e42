// SPDX-License-Identifier: GPL-3.0-or-later

#include "setupchecks.h"

#include "checkbluetoothmessages.h"
#include "checkmessages.h"
#include "checkmodemmanagermessages.h"
#include "checkportsmessages.h"
#include "checkresultmessages.h"
#include "checksettingsmessages.h"
#include "configfile.h"
#include "configreadings.h"
#include "configsource.h"
#include "portmap.h"
#include "processname.h"
#include "recordformatter.h"
#include "schedulecheck.h"
#include "serialport.h"
#include "settingcodescheck.h"
#include "udevrule.h"
#include "uucplock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace SetupChecks {

namespace M = CheckMessages;

namespace {

// Shorthands for building a Finding at one level, with an optional fix.
Finding ok(const QString &text, const QStringList &fix = {})
{
    return {Finding::Level::Ok, text, fix};
}

Finding warning(const QString &text, const QStringList &fix = {})
{
    return {Finding::Level::Warning, text, fix};
}

Finding problem(const QString &text, const QStringList &fix = {})
{
    return {Finding::Level::Problem, text, fix};
}

// Latin-1 maps every byte to one character, so no byte of a setting value is dropped or replaced
// when it is shown.
QString text(const QByteArray &value)
{
    return QString::fromLatin1(value);
}

// As ls -l shows it: "crw-rw----".
QString modeText(uint mode)
{
    // Only character devices and folders get their own type letter; every other file type shows as
    // '-'.
    QString text = S_ISCHR(mode) ? QStringLiteral("c") : S_ISDIR(mode) ? QStringLiteral("d") : QStringLiteral("-");
    static const char rwx[] = "rwxrwxrwx";
    // Bit 0 tests 0400 (owner read) and bit 8 tests 0001 (others execute); e.g. a character device
    // with mode 0660 gives "crw-rw----". The setuid, setgid and sticky bits are not shown.
    for (uint bit = 0; bit < 9; ++bit)
        text += (mode & (0400u >> bit)) ? QLatin1Char(rwx[bit]) : QLatin1Char('-');
    return text;
}

// How the device of a COM number comes into being.
QStringList bindCommands(const SystemView &view, int number)
{
    // The checks run in order: a ports.conf entry asks for the scanner to be plugged in or
    // reassigned, and a ports folder asks for a link. Otherwise the bind index is one below the
    // COM number, so COM 1 binds index 0.
    if (view.portMap.target(number))
        return {M::plugInOrReassign(number)};
    if (view.ports.isPortsFolder())
        return {M::linkCommand(view.ports.deviceFor(number))};
    return {M::bindCommand(number - 1)};
}

// With bluetoothd running, a paired scanner becomes COM n without root: that way goes before the binding.
QStringList scannerPortsWay(const SystemView &view, int number)
{
    // Empty when bluetoothd is not running, when the number is beyond PortMapFile::LastPort, or
    // when ports.conf already names it; callers put this list before bindCommands, so an empty
    // list leaves only the binding.
    if (view.bluetooth.state != BluetoothView::State::Running || number > PortMapFile::LastPort ||
        view.portMap.target(number))
        return {};
    return {M::giveItComNumber(number), M::assignCommand(number, M::ScannerAddress), M::OrWithRoot};
}

QString readSmallFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, which udevModemMarking reads as
    // NotCandidate.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB are read; anything beyond that is not looked at.
    return QString::fromLocal8Bit(file.read(64 * 1024));
}

// ModemManager probes only the ports that udev's rules mark as candidates, and none that carry the ignore mark.
ModemMarking udevModemMarking(const QString &udevDataFolder, dev_t device)
{
    // udev names a character device's entry "c" plus major:minor, e.g. major 4 and minor 64 give
    // "<folder>/c4:64".
    const QString entry =
        readSmallFile(udevDataFolder + QStringLiteral("/c%1:%2").arg(major(device)).arg(minor(device)));
    const QStringList lines = entry.split(QLatin1Char('\n'));
    // The ignore mark is tested first, so a port that carries both marks counts as Ignored; a line
    // matches only as a whole, with no extra spaces.
    if (lines.contains(QStringLiteral("E:ID_MM_DEVICE_IGNORE=1")))
        return ModemMarking::Ignored;
    if (lines.contains(QStringLiteral("E:ID_MM_CANDIDATE=1")))
        return ModemMarking::Candidate;
    return ModemMarking::NotCandidate;
}

QStringList passedOverFix(ConfigProblem problem)
{
    // Only the three damaged kinds get a fix; None and Missing fall through to an empty list.
    switch (problem) {
    case ConfigProblem::Incomplete:
        return {M::IncompleteFix};
    case ConfigProblem::NotAFile:
        return {M::NotAFileFix};
    case ConfigProblem::Unreadable:
        return {M::UnreadableFix};
    case ConfigProblem::None:
    case ConfigProblem::Missing:
        break;
    }
    return {};
}

// The installed copy of a document, empty when there is none.
QString installedDocument(const SystemView &view, const QString &name)
{
    // Without a doc folder nothing counts as installed, and documentPath falls back to the package
    // location.
    if (view.docFolder.isEmpty())
        return {};
    const QString path = view.docFolder + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? path : QString();
}

// The rule's lines without its comments, written into place by one command.
QStringList udevRuleFix(const SystemView &view)
{
    QStringList quoted;
    // Each line that is neither blank nor a comment is trimmed and wrapped in single quotes, and
    // the lines are joined by spaces, so two rule lines A and B become 'A' 'B' as arguments to one
    // command.
    for (const QString &line : QString::fromUtf8(UdevRuleText).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
            quoted << QLatin1Char('\'') + line.trimmed() + QLatin1Char('\'');
    }
    const QString name = QLatin1String(UdevRuleName);
    // The third argument is empty when no installed copy of the example exists.
    return M::udevRuleFix(name, quoted.join(QLatin1Char(' ')),
                          installedDocument(view, QStringLiteral("examples/") + name));
}

// Whether the user may remove the file, as unlink(2) decides: write and search access to its folder, and where the
// folder's sticky bit is set (as on /run/lock), the file or the folder must be the user's own.
bool userMayRemove(const QString &path, const SystemView &view)
{
    const SystemView::User &user = view.user;
    // Root may remove any file, so the folder is not examined.
    if (user.uid == 0)
        return true;
    struct stat folder = {};
    struct stat file = {};
    // The folder is judged through stat, which follows links, and the file through lstat, because
    // unlink removes a link itself; if either call fails the answer is false, so the command gets
    // sudo.
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 ||
        ::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    // The first class that matches decides, as for opening a device.
    const uint shift = folder.st_uid == user.uid ? 6 : user.sessionGroups.contains(uint(folder.st_gid)) ? 3 : 0;
    // The shift picks the owner (6), group (3) or other (0) bits, and 03 asks for write and
    // search; e.g. folder mode 01777 gives 07 for others, and 07 & 03 is 03, so the test passes.
    if (((folder.st_mode >> shift) & 03u) != 03u)
        return false;
    // With the sticky bit set, e.g. a folder with mode 01777 owned by another uid, a file of a
    // third uid cannot be removed.
    return !(folder.st_mode & S_ISVTX) || file.st_uid == user.uid || folder.st_uid == user.uid;
}

// The command that removes a file, with sudo only where the user may not.
QString removeCommand(const QString &path, const SystemView &view)
{
    // The second argument asks for sudo exactly when userMayRemove says no.
    return M::removeCommand(path, !userMayRemove(path, view));
}

Finding lockFinding(const QString &subject, const UucpLock::State &lock, const SystemView &view)
{
    const QString &procFolder = view.procFolder;
    // A holder of 0 means the lock file names no process, so the only fix is to remove it once the
    // port is free.
    if (lock.holder == 0)
        return problem(M::lockNamesNoProcess(subject, lock.path),
                       {M::RemoveLockWhenFree, removeCommand(lock.path, view)});
    // A live holder is a Problem either way; a holder named Dravon is told apart because the fix
    // there is the scanner, not the process.
    if (lock.running) {
        const QString program = processName(procFolder, lock.holder);
        // Ending a Dravon that waits would not bring the scanner; switching the scanner on would.
        if (program == QLatin1String("Dravon"))
            return problem(M::heldByDravon(subject, M::process(program, lock.holder), lock.path),
                           {M::SwitchScannerOnWhileWaiting, M::StopWaiting, M::killCommand(lock.holder)});
        return problem(M::heldByLock(subject, M::process(program, lock.holder), lock.path),
                       {M::CloseOrEndIt, M::killCommand(lock.holder)});
    }
    // A recorded holder that no longer runs is only a Warning, so checkPort does not mark the port
    // as held.
    return warning(M::staleLock(subject, lock.path, lock.holder), {M::StaleLockFix, removeCommand(lock.path, view)});
}

QString verdictReason(CheckStatus status, const SystemView &view, int port, BluetoothObstacle obstacle)
{
    // Turns a failing status into the reason shown in the verdict; Ready and BadCommandLine give
    // an empty string. For a missing port with a Bluetooth obstacle, the reason is built from the
    // obstacle and the port's target value.
    switch (status) {
    case CheckStatus::SettingsUnusable:
        return M::ReasonSettings;
    case CheckStatus::PortMissing:
        if (obstacle != BluetoothObstacle::None)
            return M::reasonBluetoothUnreachable(portName(view, port),
                                                 bluetoothReason(obstacle, portTarget(view, port).value));
        return M::reasonPortMissing(portName(view, port));
    case CheckStatus::NoPermission:
        return M::reasonNoPermission(view.user.name, portName(view, port));
    case CheckStatus::PortHeld:
        if (obstacle == BluetoothObstacle::ProfileHeld)
            return M::reasonProfileHeld(portName(view, port));
        if (obstacle == BluetoothObstacle::DravonWaits)
            return M::reasonDravonWaits(portName(view, port));
        return M::reasonPortHeld(portName(view, port));
    case CheckStatus::Ready:
    case CheckStatus::BadCommandLine:
        break;
    }
    return {};
}

// The COM numbers whose device exists, as the programs count them: a ports.conf entry hides the naming's device of
// its number, and a device it names counts where it exists.
QList<int> presentDevicePorts(const SystemView &view)
{
    // e.g. naming devices 1 and 2, ports.conf mapping 2 and 5 to devices that exist: 2 is dropped,
    // then 2 and 5 are appended, and the sorted result is [1, 2, 5].
    QList<int> numbers = view.ports.presentPortNumbers();
    numbers.removeIf([&view](int number) { return view.portMap.target(number).has_value(); });
    for (const PortMapEntry &entry : view.portMap.entries())
        if (!entry.target.isBluetooth() && QFileInfo::exists(entry.target.value))
            numbers.append(entry.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

PortTarget portTarget(const SystemView &view, int number)
{
    // A ports.conf entry wins; otherwise COM n is the Device that the port naming gives it.
    if (const auto target = view.portMap.target(number))
        return *target;
    return {PortTarget::Kind::Device, view.ports.deviceFor(number)};
}

QString portName(const SystemView &view, int number)
{
    const PortTarget target = portTarget(view, number);
    // A Bluetooth target is named by its address, any other target by its device path.
    return target.isBluetooth() ? M::bluetoothPortName(number, target.value) : M::portName(number, target.value);
}

QString documentPath(const SystemView &view, const QString &name)
{
    const QString installed = installedDocument(view, name);
    // Where the package puts it: a person has the package, not the project's sources.
    return installed.isEmpty() ? QStringLiteral("/usr/" SUITE_DOC_DIR "/") + name : installed;
}

SettingsResult checkSettings(const SystemView &view)
{
    SettingsResult result;
    // A negative loaded.location means no file was used and the built-in values apply;
    // ConfigSource turns the locations into the texts used below.
    const LoadedConfig loaded = loadConfig(view.configLocations);
    const ConfigSource context = ConfigSource::describe(loaded, view.configLocations);
    bool kestrumWarned = false;
    // loaded.passedOver and context.passedOver are read by the same index i, one entry for each
    // copy passed over.
    for (qsizetype i = 0; i < loaded.passedOver.size(); ++i) {
        const ConfigProblem problem = loaded.passedOver.at(i).problem;
        QStringList fix = passedOverFix(problem);
        // Kestrum reads back only the copy in the folder it starts in, and every copy before this one was no use:
        // it starts from its defaults, and saving them unchanged would clear the scanner after every download.
        const bool damaged = problem == ConfigProblem::Incomplete || problem == ConfigProblem::Unreadable;
        // The defaults note goes only on the first damaged copy; e.g. an Incomplete copy followed
        // by an Unreadable one gets it once, on the Incomplete one.
        if (damaged && !kestrumWarned) {
            fix << M::KestrumStartsFromDefaults;
            kestrumWarned = true;
        }
        result.findings << warning(M::passedOver(context.passedOver.at(i)), fix);
    }

    const DownloadConfig &config = loaded.config;
    // Clearing on exit is shown as on only when the value is exactly "1".
    const QString values = M::settingValues(text(config.ComPort), text(config.BaudRate), text(config.OutputFile),
                                            config.ClearMemoryOnExit == "1");
    // When a file was used and the first location is relative, the fix adds the current folder,
    // because that location depends on where Dravon starts.
    if (loaded.location >= 0) {
        Finding used = ok(M::wouldUse(context.configuration, values));
        if (!view.configLocations.isEmpty() && QDir::isRelativePath(view.configLocations.constFirst()))
            used.fix << M::startingFolderFirst(QDir::currentPath());
        result.findings << used;
    } else {
        // Each searched location is listed as an absolute path, so the reader sees exactly where a
        // file was looked for.
        Finding fallback = warning(M::builtInValues(values), {M::SaveWithKestrum});
        for (const QString &location : view.configLocations)
            fallback.fix << M::searchedLocation(QFileInfo(location).absoluteFilePath());
        result.findings << fallback;
    }

    // The index of the wouldUse or builtInValues finding, which was appended last, so that a later
    // unusable setting can raise its level.
    const qsizetype usedIndex = result.findings.size() - 1;

    // Each call sets the status and appends one Problem; all three checks below may fire, and each
    // adds its own finding.
    const auto unusable = [&](const QString &why, const QString &fix) {
        result.status = CheckStatus::SettingsUnusable;
        result.findings << problem(why, {fix});
    };
    if (!SerialPort::isUsableSettings(portSettingsOf(config)))
        unusable(M::unusableBaudRate(text(config.BaudRate), context.configuration), M::UnusableBaudRateFix);
    // A negative port number is clamped to 0, and 0 is reported as an unusable ComPort.
    result.portNumber = std::max(0, portNumberOf(config));
    if (result.portNumber == 0)
        unusable(M::unusableComPort(text(config.ComPort), context.configuration), M::UnusableComPortFix);
    if (!RecordFormatter::prepareSeparators(config))
        unusable(M::unusableSeparator(separatorCodeFault(config)), M::UnusableSeparatorFix);
    // Settings that stop Dravon are not OK, even where the line naming them comes first.
    if (result.status == CheckStatus::SettingsUnusable)
        result.findings[usedIndex].level = Finding::Level::Problem;
    return result;
}

Finding checkAccess(const QString &subject, const DeviceMode &device, const SystemView &view)
{
    const SystemView::User &user = view.user;
    const QString mode = modeText(device.mode);
    // Without a groupName lookup, the group is shown as its number.
    const QString group = view.groupName ? view.groupName(device.group) : QString::number(device.group);
    // Read and write, for the owner (shift 6), the group (3) or everyone else (0).
    const auto grants = [&](uint shift) { return ((device.mode >> shift) & 06u) == 06u; };

    // Root can open any device, but the fix asks for the check to be run as the user who runs
    // Dravon.
    if (user.uid == 0)
        return ok(M::rootMayOpen(subject), {M::RunAsDravonsUser});
    // The first class that matches decides: an owner or a member is not helped by the bits for everyone else.
    if (device.owner == user.uid) {
        // grants(6) on mode 0660 computes (0660 >> 6) & 06 = 06, so the owner may open it; on 0460
        // it gives 04, so the owner may not.
        if (grants(6))
            return ok(M::ownerMayOpen(subject, user.name, mode));
        return problem(M::ownerMayNotOpen(subject, user.name, mode), {M::OwnerMayNotOpenFix});
    }
    // Membership is judged on the groups of this running session, not on those configured for the
    // account.
    const bool member = user.sessionGroups.contains(device.group);
    if (member && grants(3))
        return ok(M::memberMayOpen(subject, user.name, group, mode));
    // The bits for others count only for non-members; a member whose group lacks read and write
    // falls through to the problems below, even when others have both.
    if (!member && grants(0))
        return ok(M::everyoneMayOpen(subject, mode));
    const QStringList regroup{M::RegroupFix};
    // Group bits without read and write, e.g. 0600, give a regroup fix whether or not the user is
    // a member.
    if (!grants(3))
        return problem(M::ownerOnly(subject, group, mode), regroup);
    // Joining root's group would open far more than a port: a device like that needs a group of its own.
    if (device.group == 0)
        return problem(M::rootsGroup(subject, mode), regroup);
    // The account is in the group according to the name service, but this session started before
    // it joined, so logging in again is enough.
    if (user.configuredGroups.contains(device.group))
        return problem(M::groupNotYet(subject, group, mode, user.name), {M::LogInAgain});
    return problem(M::notInGroup(subject, group, mode, user.name),
                   {M::JoinGroup, M::joinGroupCommand(group, user.name)});
}

PortResult checkPort(const SystemView &view, int portNumber)
{
    PortResult result;
    const QString device = portTarget(view, portNumber).value;
    const QString subject = portName(view, portNumber);
    struct stat info = {};
    // stat follows links; if it fails the port is missing, and the early return skips the access,
    // lock and udev checks.
    if (::stat(QFile::encodeName(device).constData(), &info) != 0) {
        result.status = CheckStatus::PortMissing;
        result.findings << problem(M::portMissing(subject), bindCommands(view, portNumber));
        return result;
    }
    // The path exists but is not a character device, e.g. a plain file or a folder; the fix
    // removes it and then binds the port.
    if (!S_ISCHR(info.st_mode)) {
        result.status = CheckStatus::PortMissing;
        const QStringList fix{M::WrittenWhileUnbound, removeCommand(device, view)};
        result.findings << problem(M::noSerialDevice(subject, S_ISDIR(info.st_mode), modeText(info.st_mode)),
                                   fix + bindCommands(view, portNumber));
        return result;
    }
    // Set only past both checks, so only character devices reach the ModemManager section.
    result.serialDevice = true;

    const Finding access = checkAccess(subject, {info.st_uid, info.st_gid, info.st_mode}, view);
    // The status is still Ready at this point, so an access problem always shows as NoPermission.
    if (access.level == Finding::Level::Problem)
        result.status = CheckStatus::NoPermission;
    result.findings << access;

    // The lock file is named after the real device, links resolved, as the programs name it.
    const UucpLock::State lock = UucpLock::inspect(view.lockFolder, QFileInfo(device).canonicalFilePath());
    // Only a Problem lock finding raises PortHeld, and only while the status is Ready, so
    // NoPermission stays the reported cause.
    if (lock.present) {
        const Finding found = lockFinding(subject, lock, view);
        if (found.level == Finding::Level::Problem && result.status == CheckStatus::Ready)
            result.status = CheckStatus::PortHeld;
        result.findings << found;
    }
    // st_rdev is the device number that names the port's udev database entry.
    result.modemMarking = udevModemMarking(view.udevDataFolder, info.st_rdev);
    return result;
}

QString processName(const QString &procFolder, qint64 pid)
{
    // programNameOf takes the pid first; this wrapper keeps the folder-first order of the header.
    return programNameOf(pid, procFolder);
}

bool modemManagerRunning(const QString &procFolder)
{
    // Only entries whose whole name parses as a number are processes; the search stops at the
    // first one named ModemManager.
    const QStringList entries = QDir(procFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (isProcess && processName(procFolder, pid) == QLatin1String("ModemManager"))
            return true;
    }
    return false;
}

PortsResult checkPorts(const SystemView &view, int dravonPort)
{
    PortsResult result;
    QList<int> numbers = presentDevicePorts(view);
    // A Bluetooth scanner is no device: the Bluetooth section judges it, and none of the steps here are for it.
    QList<int> bluetoothPorts;
    QMap<QString, QList<int>> numbersOfScanner;
    for (const PortMapEntry &entry : view.portMap.entries()) {
        if (entry.target.isBluetooth()) {
            bluetoothPorts << entry.number;
            // Addresses are grouped upper-cased, so two spellings that differ only in case count
            // as the same scanner.
            numbersOfScanner[entry.target.value.toUpper()] << entry.number;
        }
    }
    for (auto it = numbersOfScanner.cbegin(); it != numbersOfScanner.cend(); ++it) {
        // Only an address with two or more numbers is reported; the fix keeps the last number
        // listed for it.
        if (it->size() < 2)
            continue;
        result.findings << warning(M::scannerHasTwoNumbers(it.key(), *it), {M::keepOneNumber(it->last())});
    }
    const bool dravonBluetooth = bluetoothPorts.contains(dravonPort);
    // The port counts as existing only when it is positive, not Bluetooth, and its target path
    // exists.
    const bool dravonPortExists =
        dravonPort > 0 && !dravonBluetooth && QFileInfo::exists(portTarget(view, dravonPort).value);
    if (dravonPortExists && !numbers.contains(dravonPort))
        numbers.append(dravonPort); // beyond 255: Dravon opens it all the same
    // No device port and no Bluetooth port at all; the fix binds Dravon's port, or COM 1 when the
    // settings name none.
    if (numbers.isEmpty() && bluetoothPorts.isEmpty()) {
        const int bindAs = dravonPort > 0 ? dravonPort : 1;
        QStringList fix = scannerPortsWay(view, bindAs);
        QString text;
        // The fix depends on the naming: a ports folder needs a link in it, and a pattern needs a
        // pairing and a binding.
        if (view.ports.isPortsFolder()) {
            text = M::noPortInFolder(view.ports.folder());
            fix << M::linkAs(bindAs) << bindCommands(view, bindAs) << M::OrUnsetPortsFolder;
        } else {
            text = M::noBoundPort(view.ports.pattern());
            fix << M::pairAndBindAs(bindAs) << bindCommands(view, bindAs)
                << M::bindingIsLost(documentPath(view, QStringLiteral("guide.md")));
        }
        result.findings << problem(text, fix);
    } else if (dravonPort > 0 && !dravonBluetooth && !dravonPortExists) {
        QList<int> all = numbers + bluetoothPorts;
        std::sort(all.begin(), all.end());
        QStringList present;
        for (int number : std::as_const(all))
            present << portName(view, number);
        result.findings << problem(M::dravonsPortMissing(portName(view, dravonPort), present),
                                   QStringList{M::chooseOrMake(dravonPort)} + scannerPortsWay(view, dravonPort) +
                                       bindCommands(view, dravonPort));
    }
    // Set outside both branches, so e.g. Dravon's port 3 with no port at all gives PortMissing;
    // with dravonPort 0 the status stays Ready, and checkSettings has already reported the
    // problem.
    if (dravonPort > 0 && !dravonBluetooth && !dravonPortExists)
        result.status = CheckStatus::PortMissing;

    for (int number : std::as_const(numbers)) {
        const PortResult port = checkPort(view, number);
        result.findings += port.findings;
        // Only Dravon's own port sets the status, and only while it is still Ready; every port's
        // findings are reported all the same.
        if (number == dravonPort && result.status == CheckStatus::Ready)
            result.status = port.status;
        if (port.serialDevice)
            result.serialPorts << PortsResult::SerialPort{portName(view, number), port.modemMarking};
    }
    return result;
}

QList<Finding> checkModemManager(const SystemView &view, const PortsResult &ports)
{
    // ModemManager not running: a single Ok, whatever the ports look like.
    if (!modemManagerRunning(view.procFolder))
        return {ok(M::ModemManagerOff)};
    QStringList probed;
    QStringList ignored;
    QStringList noCandidates;
    for (const PortsResult::SerialPort &port : ports.serialPorts) {
        switch (port.modemMarking) {
        case ModemMarking::Candidate:
            probed << port.name;
            break;
        case ModemMarking::Ignored:
            ignored << port.name;
            break;
        case ModemMarking::NotCandidate:
            noCandidates << port.name;
            break;
        }
    }
    // Any probed port gives a single Warning, and the Ok findings for the other ports are left
    // out.
    if (!probed.isEmpty())
        return {warning(M::modemManagerProbes(probed), udevRuleFix(view))};
    QList<Finding> findings;
    if (!ignored.isEmpty())
        findings << ok(M::modemManagerKeptOff(ignored));
    if (!noCandidates.isEmpty())
        findings << ok(M::modemManagerNotOffered(noCandidates));
    // No serial device was found, so there is nothing for ModemManager to probe yet.
    if (findings.isEmpty())
        findings << ok(M::ModemManagerNoPortYet);
    return findings;
}

Finding verdict(const SystemView &view, CheckStatus status, int dravonPort, BluetoothObstacle obstacle)
{
    // A Ready Bluetooth port gets its own text and a note that fits Bluetooth.
    if (status == CheckStatus::Ready && portTarget(view, dravonPort).isBluetooth())
        return ok(M::readyBluetooth(portName(view, dravonPort)), {M::NotSeenOverBluetooth});
    if (status == CheckStatus::Ready)
        return ok(M::ready(portName(view, dravonPort), view.user.name), {M::NotSeenFromHere});
    // Every other status gives a Problem that carries the reason from verdictReason.
    return problem(M::notReady(verdictReason(status, view, dravonPort, obstacle)));
}

CheckReport run(const SystemView &view)
{
    // Each section may stop Dravon; the first that does decides the exit status.
    const SettingsResult settings = checkSettings(view);
    // Both sections are given the port number from the settings, 0 when none is named.
    const BluetoothResult bluetooth = checkBluetooth(view, settings.portNumber);
    const PortsResult ports = checkPorts(view, settings.portNumber);
    CheckReport report;
    // Dravon's port is a Bluetooth scanner or a device: one of the two sections judged it.
    const CheckStatus portStatus = ports.status != CheckStatus::Ready ? ports.status : bluetooth.status;
    // A settings failure comes before any port status.
    report.status = settings.status != CheckStatus::Ready ? settings.status : portStatus;
    // The verdict reads report.status, so it must be built after the status above is set.
    report.sections = {
        {M::SettingsTitle, settings.findings},
        bluetooth.section,
        {M::PortsTitle, ports.findings},
        {M::ModemManagerTitle, checkModemManager(view, ports)},
        checkSettingCodes(view),
        checkSchedule(view.schedule, documentPath(view, QStringLiteral("guide.md"))),
        {M::ResultTitle, {verdict(view, report.status, settings.portNumber, bluetooth.obstacle)}},
    };
    return report;
}

QString exitStatusHelp()
{
    return M::ExitStatusHelp;
}

} // namespace SetupChecks
