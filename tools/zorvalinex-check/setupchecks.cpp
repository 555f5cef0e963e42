// SPDX-License-Identifier: GPL-3.0-or-later

#include "setupchecks.h"

#include "configfile.h"
#include "configreadings.h"
#include "configsource.h"
#include "recordformatter.h"
#include "serialport.h"
#include "settingcodescheck.h"
#include "udevrule.h"
#include "uucplock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace SetupChecks {

namespace {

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

QString text(const QByteArray &value)
{
    return QString::fromLatin1(value);
}

// As ls -l shows it: "crw-rw----".
QString modeText(uint mode)
{
    QString text = S_ISCHR(mode) ? QStringLiteral("c") : S_ISDIR(mode) ? QStringLiteral("d") : QStringLiteral("-");
    static const char rwx[] = "rwxrwxrwx";
    for (uint bit = 0; bit < 9; ++bit)
        text += (mode & (0400u >> bit)) ? QLatin1Char(rwx[bit]) : QLatin1Char('-');
    return text;
}

QString portName(const SystemView &view, int number)
{
    return QStringLiteral("COM %1 (%2)").arg(number).arg(view.ports.deviceFor(number));
}

// How the device of a COM number comes into being.
QStringList bindCommands(const SystemView &view, int number)
{
    if (view.ports.isPortsFolder())
        return {QStringLiteral("  ln -s /dev/ttyUSB0 %1   # the scanner's device").arg(view.ports.deviceFor(number))};
    return {QStringLiteral("  sudo rfcomm bind %1 <scanner address>").arg(number - 1)};
}

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.read(64 * 1024));
}

// ModemManager probes only the ports that udev's rules mark as candidates, and none that carry the ignore mark.
ModemMarking udevModemMarking(const QString &udevDataFolder, dev_t device)
{
    const QString entry =
        readSmallFile(udevDataFolder + QStringLiteral("/c%1:%2").arg(major(device)).arg(minor(device)));
    const QStringList lines = entry.split(QLatin1Char('\n'));
    if (lines.contains(QStringLiteral("E:ID_MM_DEVICE_IGNORE=1")))
        return ModemMarking::Ignored;
    if (lines.contains(QStringLiteral("E:ID_MM_CANDIDATE=1")))
        return ModemMarking::Candidate;
    return ModemMarking::NotCandidate;
}

QStringList passedOverFix(ConfigProblem problem)
{
    switch (problem) {
    case ConfigProblem::Incomplete:
        return {QStringLiteral("It ends before its 26th field. Save the settings again with Kestrum, or remove it.")};
    case ConfigProblem::NotAFile:
        return {QStringLiteral("Something that is not a file has its name. Remove or rename it.")};
    case ConfigProblem::Unreadable:
        return {QStringLiteral("Let this user read it (ls -l shows who may), or remove it.")};
    case ConfigProblem::None:
    case ConfigProblem::Missing:
        break;
    }
    return {};
}

// The installed copy of a document, empty when there is none.
QString installedDocument(const SystemView &view, const QString &name)
{
    if (view.docFolder.isEmpty())
        return {};
    const QString path = view.docFolder + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? path : QString();
}

// The rule's lines without its comments, written into place by one command.
QStringList udevRuleFix(const SystemView &view)
{
    QStringList quoted;
    for (const QString &line : QString::fromUtf8(UdevRuleText).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
            quoted << QLatin1Char('\'') + line.trimmed() + QLatin1Char('\'');
    }
    const QString name = QLatin1String(UdevRuleName);
    const QString installedRule = installedDocument(view, QStringLiteral("examples/") + name);
    return {
        QStringLiteral("Install the suite's udev rule (%1), which keeps ModemManager off the scanner's ports, then "
                       "bind the scanner again:")
            .arg(name),
        QStringLiteral("  printf '%s\\n' %1 | sudo tee /etc/udev/rules.d/%2").arg(quoted.join(QLatin1Char(' ')), name),
        QStringLiteral("  sudo udevadm control --reload"),
        installedRule.isEmpty()
            ? QStringLiteral("For a USB cradle the rule needs the cradle's ids: see %1 in the suite's docs/examples.")
                  .arg(name)
            : QStringLiteral("For a USB cradle the rule needs the cradle's ids: see %1.").arg(installedRule),
        QStringLiteral("Or, when no modem is used on this computer:"),
        QStringLiteral("  sudo systemctl disable --now ModemManager"),
    };
}

// Whether the user may remove the file, as unlink(2) decides: write and search access to its folder, and where the
// folder's sticky bit is set (as on /run/lock), the file or the folder must be the user's own.
bool userMayRemove(const QString &path, const SystemView &view)
{
    const SystemView::User &user = view.user;
    if (user.uid == 0)
        return true;
    struct stat folder = {};
    struct stat file = {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 ||
        ::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    // The first class that matches decides, as for opening a device.
    const uint shift = folder.st_uid == user.uid ? 6 : user.sessionGroups.contains(uint(folder.st_gid)) ? 3 : 0;
    if (((folder.st_mode >> shift) & 03u) != 03u)
        return false;
    return !(folder.st_mode & S_ISVTX) || file.st_uid == user.uid || folder.st_uid == user.uid;
}

// The command that removes a file, with sudo only where the user may not.
QString removeCommand(const QString &path, const SystemView &view)
{
    return (userMayRemove(path, view) ? QStringLiteral("  rm %1") : QStringLiteral("  sudo rm %1")).arg(path);
}

Finding lockFinding(const QString &subject, const UucpLock::State &lock, const SystemView &view)
{
    const QString &procFolder = view.procFolder;
    if (lock.holder == 0)
        return problem(
            QStringLiteral("%1: its lock file %2 names no process, so every program takes the port for taken.")
                .arg(subject, lock.path),
            {QStringLiteral("When no program is using the port, remove the lock file:"),
             removeCommand(lock.path, view)});
    if (lock.running) {
        const QString name = processName(procFolder, lock.holder);
        const QString holder = name.isEmpty() ? QStringLiteral("process %1").arg(lock.holder)
                                              : QStringLiteral("%1 (process %2)").arg(name).arg(lock.holder);
        return problem(
            QStringLiteral("%1: another program holds it: %2, by the lock file %3.").arg(subject, holder, lock.path),
            {QStringLiteral("Close that program, or end it (with sudo when another user started it):"),
             QStringLiteral("  kill %1").arg(lock.holder)});
    }
    return warning(QStringLiteral("%1: stale lock file %2: process %3, which took it, no longer runs.")
                       .arg(subject, lock.path)
                       .arg(lock.holder),
                   {QStringLiteral("The next program that opens the port removes it (Dravon does). To remove it now:"),
                    removeCommand(lock.path, view)});
}

QString verdictReason(CheckStatus status, const SystemView &view, int port)
{
    switch (status) {
    case CheckStatus::SettingsUnusable:
        return QStringLiteral("its settings stop it before it opens a port");
    case CheckStatus::PortMissing:
        return QStringLiteral("its port %1 does not exist or is no serial device").arg(portName(view, port));
    case CheckStatus::NoPermission:
        return QStringLiteral("%1 may not open its port %2").arg(view.user.name, portName(view, port));
    case CheckStatus::PortHeld:
        return QStringLiteral("another program holds its port %1").arg(portName(view, port));
    case CheckStatus::Ready:
    case CheckStatus::BadCommandLine:
        break;
    }
    return {};
}

} // namespace

QString documentPath(const SystemView &view, const QString &name)
{
    const QString installed = installedDocument(view, name);
    return installed.isEmpty() ? QStringLiteral("docs/") + name : installed;
}

SettingsResult checkSettings(const SystemView &view)
{
    SettingsResult result;
    const LoadedConfig loaded = loadConfig(view.configLocations);
    const ConfigSource context = ConfigSource::describe(loaded, view.configLocations);
    bool kestrumWarned = false;
    for (qsizetype i = 0; i < loaded.passedOver.size(); ++i) {
        const ConfigProblem problem = loaded.passedOver.at(i).problem;
        QStringList fix = passedOverFix(problem);
        // Kestrum reads back only the copy in the folder it starts in, and every copy before this one was no use:
        // it starts from its defaults, and saving them unchanged would clear the scanner after every download.
        const bool damaged = problem == ConfigProblem::Incomplete || problem == ConfigProblem::Unreadable;
        if (damaged && !kestrumWarned) {
            fix << QStringLiteral("Kestrum then starts from its defaults, not from these settings, and the defaults "
                                  "clear the scanner's memory after every download: set every option again before "
                                  "you save.");
            kestrumWarned = true;
        }
        result.findings << warning(QStringLiteral("Dravon passes over %1.").arg(context.passedOver.at(i)), fix);
    }

    const DownloadConfig &config = loaded.config;
    const QString values =
        QStringLiteral("%1 at %2 baud, output file %3, %4")
            .arg(text(config.ComPort), text(config.BaudRate), text(config.OutputFile),
                 config.ClearMemoryOnExit == "1" ? QStringLiteral("clears the scanner's memory after the download")
                                                 : QStringLiteral("keeps the records on the scanner"));
    if (loaded.location >= 0) {
        Finding used = ok(QStringLiteral("Dravon would use %1: %2.").arg(context.configuration, values));
        if (!view.configLocations.isEmpty() && QDir::isRelativePath(view.configLocations.constFirst()))
            used.fix << QStringLiteral(
                            "A kovwiz.cfg in the folder Dravon starts in comes first; this check looked in %1.")
                            .arg(QDir::currentPath());
        result.findings << used;
    } else {
        Finding fallback =
            warning(QStringLiteral("No complete kovwiz.cfg: Dravon would use its built-in values: %1.").arg(values),
                    {QStringLiteral("Save the settings with Kestrum. Dravon looks for kovwiz.cfg in:")});
        for (const QString &location : view.configLocations)
            fallback.fix << QStringLiteral("  ") + QFileInfo(location).absoluteFilePath();
        result.findings << fallback;
    }

    const qsizetype usedIndex = result.findings.size() - 1;

    const auto unusable = [&](const QString &why, const QString &fix) {
        result.status = CheckStatus::SettingsUnusable;
        result.findings << problem(why, {fix});
    };
    if (!SerialPort::isUsableSettings(portSettingsOf(config)))
        unusable(QStringLiteral("The BaudRate \"%1\" in %2 is no speed the serial line takes: Dravon stops at once.")
                     .arg(text(config.BaudRate), context.configuration),
                 QStringLiteral("Choose 2400, 4800, 9600 or 19200 in Kestrum's \"BAUD Rate\" list and save."));
    result.portNumber = std::max(0, portNumberOf(config));
    if (result.portNumber == 0)
        unusable(QStringLiteral("The ComPort \"%1\" in %2 names no port number: Dravon reads the number after its "
                                "first four characters, as in \"Com-1\".")
                     .arg(text(config.ComPort), context.configuration),
                 QStringLiteral("Choose the port in Kestrum's \"Com Port\" list and save."));
    if (!RecordFormatter::prepareSeparators(config))
        unusable(QStringLiteral("The settings stop Dravon: %1.").arg(separatorCodeFault(config)),
                 QStringLiteral("Choose those characters again in Kestrum and save."));
    // Settings that stop Dravon are not OK, even where the line naming them comes first.
    if (result.status == CheckStatus::SettingsUnusable)
        result.findings[usedIndex].level = Finding::Level::Problem;
    return result;
}

Finding checkAccess(const QString &subject, const DeviceMode &device, const SystemView &view)
{
    const SystemView::User &user = view.user;
    const QString mode = modeText(device.mode);
    const QString group = view.groupName ? view.groupName(device.group) : QString::number(device.group);
    // Read and write, for the owner (shift 6), the group (3) or everyone else (0).
    const auto grants = [&](uint shift) { return ((device.mode >> shift) & 06u) == 06u; };

    if (user.uid == 0)
        return ok(QStringLiteral("%1: root may open it.").arg(subject),
                  {QStringLiteral("Run the check as the user who runs Dravon to see that user's rights.")});
    // The first class that matches decides: an owner or a member is not helped by the bits for everyone else.
    if (device.owner == user.uid) {
        if (grants(6))
            return ok(QStringLiteral("%1: %2 owns it and may open it (%3).").arg(subject, user.name, mode));
        return problem(
            QStringLiteral("%1: %2 owns it but may not read and write it (%3).").arg(subject, user.name, mode),
            {QStringLiteral("Give its owner read and write access (chmod u+rw on the device).")});
    }
    const bool member = user.sessionGroups.contains(device.group);
    if (member && grants(3))
        return ok(QStringLiteral("%1: %2 may open it as a member of group \"%3\" (%4).")
                      .arg(subject, user.name, group, mode));
    if (!member && grants(0))
        return ok(QStringLiteral("%1: everyone may open it (%2).").arg(subject, mode));
    const QStringList regroup{QStringLiteral("Have the administrator give it to group \"dialout\" with read and write "
                                             "access, e.g. by a udev rule with GROUP=\"dialout\", MODE=\"0660\" (as "
                                             "the suite's udev rule has it for a USB cradle).")};
    if (!grants(3))
        return problem(QStringLiteral("%1: no permission: only its owner may open it, group \"%2\" may not (%3).")
                           .arg(subject, group, mode),
                       regroup);
    // Joining root's group would open far more than a port: a device like that needs a group of its own.
    if (device.group == 0)
        return problem(QStringLiteral("%1: no permission: it belongs to root's group (%2), which no user should join "
                                      "for a port.")
                           .arg(subject, mode),
                       regroup);
    if (user.configuredGroups.contains(device.group))
        return problem(QStringLiteral("%1: no permission yet: it belongs to group \"%2\" (%3), and %4 was added to "
                                      "that group after this login began; a new group counts only from the next "
                                      "login.")
                           .arg(subject, group, mode, user.name),
                       {QStringLiteral("Log out and in again (or restart the computer), then run the check again.")});
    return problem(QStringLiteral("%1: no permission: it belongs to group \"%2\" (%3), and %4 is not in that group.")
                       .arg(subject, group, mode, user.name),
                   {QStringLiteral("Join the group, then log out and in again:"),
                    QStringLiteral("  sudo usermod -aG %1 %2").arg(group, user.name)});
}

PortResult checkPort(const SystemView &view, int portNumber)
{
    PortResult result;
    const QString device = view.ports.deviceFor(portNumber);
    const QString subject = portName(view, portNumber);
    struct stat info = {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0) {
        result.status = CheckStatus::PortMissing;
        result.findings << problem(QStringLiteral("%1 does not exist.").arg(subject), bindCommands(view, portNumber));
        return result;
    }
    if (!S_ISCHR(info.st_mode)) {
        result.status = CheckStatus::PortMissing;
        QStringList fix{QStringLiteral("A program may have written to it while no scanner was bound. Remove it, then "
                                       "make the port again:"),
                        removeCommand(device, view)};
        result.findings << problem(
            QStringLiteral("%1 is no serial device but %2 (%3).")
                .arg(subject, S_ISDIR(info.st_mode) ? QStringLiteral("a folder") : QStringLiteral("a plain file"),
                     modeText(info.st_mode)),
            fix + bindCommands(view, portNumber));
        return result;
    }
    result.serialDevice = true;

    const Finding access = checkAccess(subject, {info.st_uid, info.st_gid, info.st_mode}, view);
    if (access.level == Finding::Level::Problem)
        result.status = CheckStatus::NoPermission;
    result.findings << access;

    // The lock file is named after the real device, links resolved, as the programs name it.
    const UucpLock::State lock = UucpLock::inspect(view.lockFolder, QFileInfo(device).canonicalFilePath());
    if (lock.present) {
        const Finding found = lockFinding(subject, lock, view);
        if (found.level == Finding::Level::Problem && result.status == CheckStatus::Ready)
            result.status = CheckStatus::PortHeld;
        result.findings << found;
    }
    result.modemMarking = udevModemMarking(view.udevDataFolder, info.st_rdev);
    return result;
}

QString processName(const QString &procFolder, qint64 pid)
{
    return readSmallFile(QStringLiteral("%1/%2/comm").arg(procFolder).arg(pid)).trimmed();
}

bool modemManagerRunning(const QString &procFolder)
{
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
    QList<int> numbers = view.ports.presentPortNumbers();
    const bool dravonPortExists = dravonPort > 0 && QFileInfo::exists(view.ports.deviceFor(dravonPort));
    if (dravonPortExists && !numbers.contains(dravonPort))
        numbers.append(dravonPort); // beyond 255: Dravon opens it all the same
    if (numbers.isEmpty()) {
        const int bindAs = dravonPort > 0 ? dravonPort : 1;
        QStringList fix;
        QString text;
        if (view.ports.isPortsFolder()) {
            text = QStringLiteral("No scanner port exists: SPP_PORTS_DIR is set, and %1 holds no COM link.")
                       .arg(view.ports.folder());
            fix << QStringLiteral("Link the scanner's device there as COM %1:").arg(bindAs)
                << bindCommands(view, bindAs)
                << QStringLiteral("or unset SPP_PORTS_DIR to use the bound Bluetooth links (/dev/rfcomm*).");
        } else {
            text = QStringLiteral("No scanner port exists: there is no %1 at all, so no scanner is bound.")
                       .arg(view.ports.pattern());
            fix << QStringLiteral("Pair the scanner (bluetoothctl), then bind it as COM %1:").arg(bindAs)
                << bindCommands(view, bindAs)
                << QStringLiteral("A binding is lost at reboot; the suite's guide (%1, section 2) shows how to "
                                  "make it last.")
                       .arg(documentPath(view, QStringLiteral("guide.md")));
        }
        result.findings << problem(text, fix);
    } else if (dravonPort > 0 && !dravonPortExists) {
        QStringList present;
        for (int number : std::as_const(numbers))
            present << portName(view, number);
        result.findings << problem(
            QStringLiteral("Dravon's port %1 does not exist; there are: %2.")
                .arg(portName(view, dravonPort), present.join(QStringLiteral(", "))),
            QStringList{
                QStringLiteral("Choose one of those in Kestrum's \"Com Port\" list, or make COM %1:").arg(dravonPort)} +
                bindCommands(view, dravonPort));
    }
    if (dravonPort > 0 && !dravonPortExists)
        result.status = CheckStatus::PortMissing;

    for (int number : std::as_const(numbers)) {
        const PortResult port = checkPort(view, number);
        result.findings += port.findings;
        if (number == dravonPort && result.status == CheckStatus::Ready)
            result.status = port.status;
        if (port.serialDevice)
            result.serialPorts << PortsResult::SerialPort{portName(view, number), port.modemMarking};
    }
    return result;
}

QList<Finding> checkModemManager(const SystemView &view, const PortsResult &ports)
{
    if (!modemManagerRunning(view.procFolder))
        return {ok(QStringLiteral("ModemManager is not running, so nothing probes new serial ports."))};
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
    if (!probed.isEmpty())
        return {warning(
            QStringLiteral("ModemManager is running and may probe %1: when a port appears it opens it and sends modem "
                           "commands, which the scanner does not understand, and meanwhile the port is taken. The "
                           "port does not carry ID_MM_DEVICE_IGNORE=1.")
                .arg(probed.join(QStringLiteral(", "))),
            udevRuleFix(view))};
    QList<Finding> findings;
    if (!ignored.isEmpty())
        findings << ok(QStringLiteral("ModemManager is running and leaves %1 alone (ID_MM_DEVICE_IGNORE=1).")
                           .arg(ignored.join(QStringLiteral(", "))));
    if (!noCandidates.isEmpty())
        findings << ok(QStringLiteral("ModemManager is running and leaves %1 alone: udev does not mark it as a modem "
                                      "candidate (no ID_MM_CANDIDATE=1).")
                           .arg(noCandidates.join(QStringLiteral(", "))));
    if (findings.isEmpty())
        findings << ok(QStringLiteral("ModemManager is running; once a port exists, this check tells whether it "
                                      "keeps off it."));
    return findings;
}

Finding verdict(const SystemView &view, CheckStatus status, int dravonPort)
{
    if (status == CheckStatus::Ready)
        return ok(QStringLiteral("A download could start: Dravon's port %1 exists, %2 may open it and no program "
                                 "holds it by a lock file (exit status 0).")
                      .arg(portName(view, dravonPort), view.user.name),
                  {QStringLiteral("Not seen from here, since the check opens nothing: whether the scanner is in "
                                  "reach, and a program that has the port open without a lock file (such as cat).")});
    return problem(QStringLiteral("Dravon could not start a download: %1 (exit status %2).")
                       .arg(verdictReason(status, view, dravonPort))
                       .arg(static_cast<int>(status)));
}

CheckReport run(const SystemView &view)
{
    // Each section may stop Dravon; the first that does decides the exit status.
    const SettingsResult settings = checkSettings(view);
    const PortsResult ports = checkPorts(view, settings.portNumber);
    CheckReport report;
    report.status = settings.status != CheckStatus::Ready ? settings.status : ports.status;
    report.sections = {
        {QStringLiteral("Settings"), settings.findings},
        {QStringLiteral("Ports"), ports.findings},
        {QStringLiteral("ModemManager"), checkModemManager(view, ports)},
        checkSettingCodes(view),
        {QStringLiteral("Result"), {verdict(view, report.status, settings.portNumber)}},
    };
    return report;
}

QString exitStatusHelp()
{
    return QStringLiteral(
        "Exit status:\n"
        "  0  a download could start: Dravon's port exists, this user may open it, and no running program holds\n"
        "     it by a lock file\n"
        "  1  the settings stop Dravon: a BaudRate the line cannot take, a ComPort without a number, or a\n"
        "     separator code outside 0..255\n"
        "  2  Dravon's port does not exist, or is no serial device\n"
        "  3  this user may not open Dravon's port\n"
        "  4  another program holds Dravon's port: its lock file names a running process, or no process\n"
        "  5  wrong command line");
}

} // namespace SetupChecks
