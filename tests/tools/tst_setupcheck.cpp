// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluetoothcheck.h"
#include "configfile.h"
#include "fakebluez.h"
#include "fakesystem.h"
#include "settingcodescheck.h"
#include "setupchecks.h"
#include "testfiles.h"

#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the fake bluetoothd plays for one row of the reading over the bus.
enum class Played { Paired, AdapterOff, WithoutSpp, NotPaired, NotRunning, NoSystemBus };

} // namespace

// Registers these types with Qt's meta-type system so they can be QTest data columns and be read
// back by QFETCH.
Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Played)
Q_DECLARE_METATYPE(BluetoothView::State)

namespace {

// The names are the level prefixes that expected pieces start with. A level outside the switch
// gives an empty name, which no piece matches.
QString levelName(Finding::Level level)
{
    switch (level) {
    case Finding::Level::Ok:
        return QStringLiteral("OK");
    case Finding::Level::Note:
        return QStringLiteral("NOTE");
    case Finding::Level::Warning:
        return QStringLiteral("WARNING");
    case Finding::Level::Problem:
        return QStringLiteral("PROBLEM");
    }
    return {};
}

// "LEVEL: text and fix", the form the rows expect findings in.
QString described(const Finding &finding)
{
    // Fix lines follow the text after a newline, so a piece such as "This computer has no
    // Bluetooth adapter.\nPlug one in" can span text and fix. A finding with no fix lines ends in
    // a newline.
    return levelName(finding.level) + QStringLiteral(": ") + finding.text + QLatin1Char('\n') +
           finding.fix.join(QLatin1Char('\n'));
}

} // namespace

// The set-up check, run on made-up machines: each row a fault that users meet.
class TestSetupCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void faultsUsersMeet_data();
    void faultsUsersMeet();
    void bluetoothdReadOverTheBus_data();
    void bluetoothdReadOverTheBus();
    void access_data();
    void access();
    void reportLayout();
    void docFolderOfAnInstalledCopy_data();
    void docFolderOfAnInstalledCopy();
    void settingCodes_data();
    void settingCodes();
    void settingCodesPointToTheDocuments_data();
    void settingCodesPointToTheDocuments();
};

// Runs once before every other slot. If the private bus cannot be set up, the whole run fails with
// the reason in why.
void TestSetupCheck::initTestCase()
{
    // The system bus is the fake bluetoothd's private one, for the rows that read it.
    QString why;
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
}

// Each row starts from a copy of ready and changes a few fields. s is reused, so a row with no "s
// = ready" before it keeps the previous row's changes. For example, the minicom row keeps
// Lock::Running.
void TestSetupCheck::faultsUsersMeet_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<CheckStatus>("status");
    // Each WARNING and PROBLEM of the report must match one of these, "LEVEL: piece of its text or fix"; each of
    // these must match a finding. {home} and {start} stand for the settings folders.
    QTest::addColumn<QStringList>("expected");

    using S = Scene;
    // A default Scene is the machine on which a download could start: its three OK pieces are the
    // rows' baseline.
    const Scene ready;
    QTest::addRow("bound, in the group, nothing holds it: a download could start")
        << ready << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: Dravon would use {home}/kovwiz.cfg: Com-1 at 9600 baud"),
                       QStringLiteral("OK: may open it as a member of group \"dialout\" (crw-rw----)"),
                       QStringLiteral("OK: ModemManager is not running")};
    Scene s = ready;
    // With no ports, no rfcomm device exists. The advice binds 0, the device for COM 1.
    s.ports = {};
    QTest::addRow("scanner never bound: no rfcomm device at all")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: there is no {root}/dev/rfcomm* at all"),
                       QStringLiteral("PROBLEM:   sudo rfcomm bind 0 <scanner address>")};
    s = ready;
    // A tweak overrides one DownloadConfig member in the config file. COM n is rfcomm n-1, so
    // Com-3 needs rfcomm2, which is missing when only 1 and 2 exist; hence "bind 2".
    s.tweaks = {{&DownloadConfig::ComPort, "Com-3"}};
    s.ports = {1, 2};
    QTest::addRow("settings name a port that is not bound")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: Dravon's port COM 3 ({root}/dev/rfcomm2) does not exist; there are: "
                                      "COM 1 ({root}/dev/rfcomm0), COM 2"),
                       QStringLiteral("PROBLEM:   sudo rfcomm bind 2 <scanner address>")};
    s = ready;
    // Member::No leaves op outside the device's group, so the advice is usermod -aG with the
    // group's name.
    s.member = S::Member::No;
    QTest::addRow("user not in the device's group")
        << s << CheckStatus::NoPermission
        << QStringList{QStringLiteral("PROBLEM: no permission: it belongs to group \"dialout\" (crw-rw----), and op "
                                      "is not in that group"),
                       QStringLiteral("PROBLEM:   sudo usermod -aG dialout op")};
    s = ready;
    // AddedLater differs from No: the expected advice is to log in again, not to join the group.
    s.member = S::Member::AddedLater;
    QTest::addRow("added to the group but not logged in again")
        << s << CheckStatus::NoPermission
        << QStringList{QStringLiteral("PROBLEM: op was added to that group after this login began"),
                       QStringLiteral("PROBLEM: Log out and in again")};
    s = ready;
    // 0600 gives the group no bits, so membership cannot help; the expected text shows crw-------.
    s.mode = 0600;
    QTest::addRow("device open to its owner only")
        << s << CheckStatus::NoPermission
        << QStringList{QStringLiteral("PROBLEM: only its owner may open it, group \"dialout\" may not (crw-------)")};
    s = ready;
    // The expected process id is this test's own, a process that surely runs while the check
    // looks. Dravon as the holder gets advice about the scanner instead of a kill command.
    s.lock = S::Lock::Running;
    s.lockHolder = "Dravon";
    QTest::addRow("Dravon waiting on a bound port for a switched-off scanner told to be killed")
        << s << CheckStatus::PortHeld
        << QStringList{
               QStringLiteral("PROBLEM: Dravon (process %1) already has it, by the lock file {root}/lock/LCK..pts_")
                   .arg(::getpid()),
               QStringLiteral("PROBLEM: If Dravon shows \"Waiting...\", the scanner is switched off or out of "
                              "reach: switch it on")};
    // Still Lock::Running: only the holder's name changes. Another program gets a kill command for
    // the test's own process id.
    s.lockHolder = "minicom";
    QTest::addRow("terminal program holds the port by its lock file")
        << s << CheckStatus::PortHeld
        << QStringList{QStringLiteral("PROBLEM: another program holds it: minicom (process %1), by the lock file "
                                      "{root}/lock/LCK..pts_")
                           .arg(::getpid()),
                       QStringLiteral("PROBLEM:   kill %1").arg(::getpid())};
    s = ready;
    // A lock whose process NeverRunning no longer runs leaves the status Ready, with warnings
    // only.
    s.lock = S::Lock::Stale;
    QTest::addRow("stale lock of a program that ended does not stop a download")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: stale lock file {root}/lock/LCK..pts_"),
                       QStringLiteral("WARNING: process %1, which took it, no longer runs").arg(NeverRunning),
                       QStringLiteral("WARNING: The next program that opens the port removes it")};
    s = ready;
    s.lock = S::Lock::Stale;
    // In a sticky folder, the user's own stale lock is removed with plain rm.
    s.lockFolder = S::LockFolder::Sticky;
    s.ownLock = true;
    QTest::addRow("sudo asked to remove the user's own stale lock")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: stale lock file {root}/lock/LCK..pts_"),
                       QStringLiteral("WARNING:   rm {root}/lock/LCK..pts_")};
    // The same sticky folder with another user's lock needs sudo rm.
    s.ownLock = false;
    QTest::addRow("another user's stale lock in the sticky lock folder offered without sudo")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: stale lock file {root}/lock/LCK..pts_"),
                       QStringLiteral("WARNING:   sudo rm {root}/lock/LCK..pts_")};
    // ownLock stays false from the row before. A folder open to all lets plain rm remove another
    // user's lock.
    s.lockFolder = S::LockFolder::OpenToAll;
    QTest::addRow("sudo asked to remove a stale lock from a folder open to all")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: stale lock file {root}/lock/LCK..pts_"),
                       QStringLiteral("WARNING:   rm {root}/lock/LCK..pts_")};
    s = ready;
    // A lock naming no process counts as held (PortHeld) and is removed with sudo.
    s.lock = S::Lock::NoProcess;
    QTest::addRow("lock file naming no process")
        << s << CheckStatus::PortHeld
        << QStringList{QStringLiteral("PROBLEM: names no process"),
                       QStringLiteral("PROBLEM:   sudo rm {root}/lock/LCK..pts_")};
    s = ready;
    // Probing stays Ready but warns, giving the udev rule as a printf piped to sudo tee. The
    // single quotes around the rule keep its inner double quotes.
    s.modem = S::Modem::Probing;
    QTest::addRow("ModemManager probes the new port")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: ModemManager is running and may probe COM 1 ({root}/dev/rfcomm0)"),
                       QStringLiteral("WARNING:   printf '%s\\n' 'KERNEL==\"rfcomm[0-9]*\", "
                                      "ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | sudo tee "
                                      "/etc/udev/rules.d/77-zorvalinex-scanner.rules")};
    s = ready;
    // KeptOff and NotCandidate both give OK; NotCandidate also says why.
    s.modem = S::Modem::KeptOff;
    QTest::addRow("ModemManager kept off by the udev rule")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: ModemManager is running and leaves COM 1 ({root}/dev/rfcomm0) alone")};
    s = ready;
    s.modem = S::Modem::NotCandidate;
    QTest::addRow("ModemManager warned about although udev never offers it the port")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: ModemManager is running and leaves COM 1 ({root}/dev/rfcomm0) alone: udev "
                                      "does not mark it as a modem candidate")};
    s = ready;
    // An installed copy with its documents points to the guide under {root}/doc.
    s.ports = {};
    s.docs = S::Docs::Installed;
    QTest::addRow("installed copy points to the guide in a source tree")
        << s << CheckStatus::PortMissing
        << QStringList{
               QStringLiteral("PROBLEM: there is no {root}/dev/rfcomm* at all"),
               QStringLiteral("PROBLEM: the suite's guide ({root}/doc/guide.md, \"Without bluetoothd: rfcomm bind\")")};
    // Without those files, the copy points to the package's fixed place instead.
    s.docs = S::Docs::InstalledWithoutThem;
    QTest::addRow("installed copy without its documentation points to the package's place")
        << s << CheckStatus::PortMissing
        << QStringList{
               QStringLiteral("PROBLEM: there is no {root}/dev/rfcomm* at all"),
               QStringLiteral(
                   "PROBLEM: the suite's guide (/usr/share/doc/zorvalinex-spp/guide.md, \"Without bluetoothd: rfcomm "
                   "bind\")")};
    s = ready;
    s.modem = S::Modem::Probing;
    s.docs = S::Docs::Installed;
    QTest::addRow("installed copy points to the udev rule in a source tree")
        << s << CheckStatus::Ready
        << QStringList{
               QStringLiteral("WARNING: ModemManager is running and may probe COM 1 ({root}/dev/rfcomm0)"),
               QStringLiteral("WARNING: the cradle's ids: see {root}/doc/examples/77-zorvalinex-scanner.rules.")};
    s = ready;
    // A plain file at rfcomm0 is no port: PortMissing, with a sudo rm of the file.
    s.plainFile = true;
    QTest::addRow("plain file left where the port should be")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: COM 1 ({root}/dev/rfcomm0) is no serial device but a plain file"),
                       QStringLiteral("PROBLEM:   sudo rm {root}/dev/rfcomm0")};
    s = ready;
    // The three configs are searched in the order {start}, {home}, {root}/etc, as the expected
    // texts show. With none, the built-in values apply.
    s.configs = {S::Config::None, S::Config::None, S::Config::None};
    QTest::addRow("no kovwiz.cfg anywhere: fallback values that clear the scanner")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: Dravon would use its built-in values: Com-1 at 9600 baud, output "
                                      "file OUTPUT.POL, clears the scanner's memory"),
                       QStringLiteral("WARNING:   {home}/kovwiz.cfg")};
    s = ready;
    // The incomplete {start} file is passed over for the complete one in {home}. The warning adds
    // what Kestrum does with these settings.
    s.configs = {S::Config::Incomplete, S::Config::Complete, S::Config::None};
    QTest::addRow("incomplete kovwiz.cfg passed over for the next, Kestrum's reset to defaults not told")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: Dravon passes over {start}/kovwiz.cfg (incomplete)"),
                       QStringLiteral("WARNING: Kestrum then starts from its defaults, not from these settings, and "
                                      "the defaults clear the scanner's memory after every download: set every "
                                      "option again"),
                       QStringLiteral("OK: Dravon would use {home}/kovwiz.cfg")};
    s = ready;
    // A folder and an incomplete file are both passed over, and the empty slot between them is
    // skipped, so the built-in values apply.
    s.configs = {S::Config::Folder, S::Config::None, S::Config::Incomplete};
    QTest::addRow("folder named kovwiz.cfg and an incomplete file: fallback values")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: Dravon passes over {start}/kovwiz.cfg (not a regular file)"),
                       QStringLiteral("WARNING: Dravon passes over {root}/etc/kovwiz.cfg (incomplete)"),
                       QStringLiteral("WARNING: built-in values")};
    s = ready;
    // 12345 is no line speed: SettingsUnusable, naming the value and its file.
    s.tweaks = {{&DownloadConfig::BaudRate, "12345"}};
    QTest::addRow("BaudRate the line cannot take")
        << s << CheckStatus::SettingsUnusable
        << QStringList{QStringLiteral("PROBLEM: Dravon would use {home}/kovwiz.cfg: Com-1 at 12345 baud"),
                       QStringLiteral("PROBLEM: The BaudRate \"12345\" in {home}/kovwiz.cfg is no speed")};
    s = ready;
    // ready names its port "Com-1". "COM1", with no hyphen, names no port number.
    s.tweaks = {{&DownloadConfig::ComPort, "COM1"}};
    QTest::addRow("ComPort without a number")
        << s << CheckStatus::SettingsUnusable
        << QStringList{QStringLiteral("PROBLEM: Dravon would use {home}/kovwiz.cfg: COM1 at 9600 baud"),
                       QStringLiteral("PROBLEM: The ComPort \"COM1\" in {home}/kovwiz.cfg names no port number")};
    s = ready;
    // A separator code above 255 fits no byte, so the settings cannot be used.
    s.tweaks = {{&DownloadConfig::FieldSeparatorChar, "300"}};
    QTest::addRow("separator code above 255")
        << s << CheckStatus::SettingsUnusable
        << QStringList{QStringLiteral("PROBLEM: Dravon would use {home}/kovwiz.cfg"),
                       QStringLiteral("PROBLEM: FieldSeparatorChar \"300\"")};
    s = ready;
    // With SPP_PORTS_DIR set, only COM links in {root}/ports count. An empty folder gives the ln
    // -s advice.
    s.portsFolder = true;
    s.ports = {};
    QTest::addRow("SPP_PORTS_DIR set, but no COM link in it")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: SPP_PORTS_DIR is set, and {root}/ports holds no COM link"),
                       QStringLiteral("PROBLEM:   ln -s /dev/ttyUSB0 {root}/ports/COM1")};
    s = ready;
    s.portsFolder = true;
    // Links are named COM<n>, up to COM255 at the top of the range.
    s.ports = {1, 255};
    QTest::addRow("cradles linked in through SPP_PORTS_DIR")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: COM 1 ({root}/ports/COM1): op may open it"),
                       QStringLiteral("OK: COM 255 ({root}/ports/COM255): op may open it")};

    // A paired scanner by its Bluetooth address in ports.conf.
    const Scene::Device wand{Wand, QStringLiteral("Wand 7")};
    Scene bt = ready;
    bt.ports = {1};
    bt.portsConf = "# the scanner\nCOM1 = 00:11:22:33:44:55\n";
    bt.bluetoothd = S::Bluetoothd::AdapterOn;
    bt.devices = {wand};
    s = bt;
    // Neither group membership nor ModemManager matters for a Bluetooth port. Despite Member::No
    // and Probing, both show as OK and the status stays Ready.
    s.member = S::Member::No;
    s.modem = S::Modem::Probing;
    QTest::addRow("Bluetooth scanner sent to dialout and ModemManager steps of the rfcomm device it hides")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: bluetoothd is running."),
                       QStringLiteral("OK: The Bluetooth adapter desk (hci0, 00:AA:BB:CC:DD:EE) is on."),
                       QStringLiteral("OK: Dravon's port COM 1 is the Bluetooth scanner Wand 7 (00:11:22:33:44:55) "
                                      "({conf}, line 2): paired, offers SPP, and its adapter is on."),
                       QStringLiteral("OK: needs no dialout group, no lock file in /var/lock and no ModemManager"),
                       QStringLiteral("RESULT: A download could start: Dravon's port COM 1 (Bluetooth "
                                      "00:11:22:33:44:55) is paired, offers SPP, its adapter is on"),
                       QStringLiteral("RESULT: whether the scanner is in reach (Dravon waits until it is)")};
    s = bt;
    // A Bluetooth COM 1 needs no rfcomm device, so removing all ports still leaves it Ready.
    s.ports = {};
    QTest::addRow("Bluetooth scanner taken for no port at all when no rfcomm device is bound")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: Dravon's port COM 1 is the Bluetooth scanner Wand 7")};
    s = bt;
    // When bluetoothd is not running, the expected pieces show it named in the Bluetooth section,
    // for COM 1 and in the verdict.
    s.bluetoothd = S::Bluetoothd::NotRunning;
    QTest::addRow("bluetoothd not running, for Dravon's Bluetooth scanner")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: bluetoothd is not running, so COM 1 cannot be reached"),
                       QStringLiteral("PROBLEM:   sudo systemctl start bluetooth"),
                       QStringLiteral("PROBLEM: Dravon's port COM 1 is the Bluetooth scanner 00:11:22:33:44:55 "
                                      "({conf}, line 2), but bluetoothd is not running."),
                       QStringLiteral("RESULT: its port COM 1 (Bluetooth 00:11:22:33:44:55) cannot be reached: "
                                      "bluetoothd is not running")};
    s = bt;
    // No adapter can hold paired devices, so devices is emptied as well.
    s.bluetoothd = S::Bluetoothd::NoAdapter;
    s.devices = {};
    QTest::addRow("no Bluetooth adapter")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: This computer has no Bluetooth adapter.\nPlug one in"),
                       QStringLiteral("PROBLEM: but this computer has no Bluetooth adapter.")};
    s = bt;
    s.bluetoothd = S::Bluetoothd::AdapterOff;
    // The adapter being off is a warning with a power-on command. Dravon's port using it is the
    // problem.
    QTest::addRow("Bluetooth adapter switched off")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("WARNING: The Bluetooth adapter desk (hci0, 00:AA:BB:CC:DD:EE) is off."),
                       QStringLiteral("WARNING:   bluetoothctl power on"),
                       QStringLiteral("PROBLEM: Wand 7 (00:11:22:33:44:55) ({conf}, line 2), but the Bluetooth "
                                      "adapter is off.")};
    s = bt;
    s.devices = {};
    QTest::addRow("scanner never paired")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: No device is paired with this computer."),
                       QStringLiteral("PROBLEM: but 00:11:22:33:44:55 is not paired with this computer.\nPair it in "
                                      "the desktop's Bluetooth settings"),
                       QStringLiteral("RESULT: cannot be reached: 00:11:22:33:44:55 is not paired")};
    s = bt;
    // This device entry's flags leave the scanner paired but offering no SPP, so the advice is to
    // put it in SPP mode.
    s.devices = {{Wand, QStringLiteral("Wand 7"), true, false}};
    QTest::addRow("scanner paired outside SPP mode")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: Wand 7 (00:11:22:33:44:55) ({conf}, line 2), but it offers no SPP "
                                      "service.\nPut it in SPP mode")};
    s = bt;
    // The held number's lock lives under {root}/runtime/zorvalinex as COM1.lock. Its holder is
    // named TK4-MX and gets a kill command.
    s.heldComNumber = 1;
    QTest::addRow("COM number claimed by another program of the suite")
        << s << CheckStatus::PortHeld
        << QStringList{QStringLiteral("PROBLEM: but another program holds it: TK4-MX (process %1), by the lock file "
                                      "{root}/runtime/zorvalinex/COM1.lock.")
                           .arg(::getpid()),
                       QStringLiteral("PROBLEM:   kill %1").arg(::getpid()),
                       QStringLiteral("RESULT: another program holds its port COM 1 (Bluetooth 00:11:22:33:44:55)")};
    // Dravon holds its COM number from start to end, also while the scanner it waits for is off.
    s = bt;
    s.heldComNumber = 1;
    // With Dravon as holder the advice depends on the connection: an unconnected scanner means it
    // is switched off or out of reach.
    s.holder = "Dravon";
    QTest::addRow("Dravon waiting for a switched-off scanner told to be killed")
        << s << CheckStatus::PortHeld
        << QStringList{QStringLiteral("PROBLEM: Dravon's port COM 1 is the Bluetooth scanner Wand 7 "
                                      "(00:11:22:33:44:55) ({conf}, line 2), and Dravon (process %1) already waits "
                                      "for it: the scanner is not connected, so it is switched off or out of reach.\n"
                                      "Switch the scanner on and bring it near this computer")
                           .arg(::getpid()),
                       QStringLiteral("PROBLEM: To stop waiting instead, press Esc in Dravon's window, or end it:\n"
                                      "  kill %1")
                           .arg(::getpid()),
                       QStringLiteral("RESULT: Dravon already holds its port COM 1 (Bluetooth 00:11:22:33:44:55), "
                                      "waiting for the scanner or downloading from it")};
    // With the device entry's third flag set, Dravon is connected and a download is under way, so
    // the advice becomes waiting, not killing.
    s.devices = {{Wand, QStringLiteral("Wand 7"), true, true, true}};
    QTest::addRow("Dravon downloading from the scanner told to be killed")
        << s << CheckStatus::PortHeld
        << QStringList{QStringLiteral("PROBLEM: and Dravon (process %1) is connected to it: a download is under way.\n"
                                      "Leave the scanner on until Dravon ends by itself")
                           .arg(::getpid()),
                       QStringLiteral("RESULT: Dravon already holds its port COM 1")};
    s = bt;
    // A claim left by a program that ended does not hold the port: the status stays Ready.
    s.staleComNumber = 1;
    QTest::addRow("claim left by a program that ended taken for held")
        << s << CheckStatus::Ready << QStringList{QStringLiteral("OK: Dravon's port COM 1 is the Bluetooth scanner")};
    s = bt;
    // A claim whose process id now belongs to some other process does not hold the port either:
    // still Ready.
    s.reusedComNumber = 1;
    QTest::addRow("claim naming a process id given again taken for held, and that process to be killed")
        << s << CheckStatus::Ready << QStringList{QStringLiteral("OK: Dravon's port COM 1 is the Bluetooth scanner")};
    s = bt;
    s.portsConf += "COM2 = aa:bb:cc:dd:ee:ff\n";
    s.devices << Scene::Device{Spare, QStringLiteral("Spare")};
    s.heldComNumber = 2;
    QTest::addRow("serial profile held by a program on another Bluetooth COM number")
        << s << CheckStatus::PortHeld
        << QStringList{QStringLiteral("OK: COM 2 is the Bluetooth scanner Spare (AA:BB:CC:DD:EE:FF) ({conf}, line 3)"),
                       QStringLiteral("PROBLEM: but another program uses the Bluetooth serial profile: TK4-MX "
                                      "(process %1) has COM 2 (Bluetooth AA:BB:CC:DD:EE:FF) without the port service")
                           .arg(::getpid()),
                       QStringLiteral("PROBLEM: Programs started within the desktop session share the profile "
                                      "through the port service"),
                       QStringLiteral("OK: The port service is not running"),
                       QStringLiteral("RESULT: another program uses the Bluetooth serial profile")};
    // The same number held through the port service shares its one registration: Dravon's scanner is ready.
    s.throughService = true;
    QTest::addRow("another Bluetooth COM number held through the port service is no obstacle")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: The port service runs (zorvalinex-ports --serve (process 4242)) and holds "
                                      "COM2 for TK4-MX (process %1), connected.")
                           .arg(::getpid())};
    s = ready;
    // Only COM 2 is in ports.conf, so Dravon's COM 1 stays the tty rfcomm0. The unpaired COM 2
    // scanner and the unassigned Wand 7 bring only a warning and a note.
    s.portsConf = "COM2 = aa:bb:cc:dd:ee:ff\n";
    s.bluetoothd = S::Bluetoothd::AdapterOn;
    s.devices = {wand};
    QTest::addRow("another COM number's scanner not paired: warned, Dravon's tty still ready")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: COM 2 is the Bluetooth scanner AA:BB:CC:DD:EE:FF ({conf}, line 1), "
                                      "but AA:BB:CC:DD:EE:FF is not paired"),
                       QStringLiteral("OK: Wand 7 (00:11:22:33:44:55) is paired and offers SPP; no COM number is "
                                      "given to it.\nGive it a COM number in Scanner ports (zorvalinex-ports), "
                                      "or:\n  zorvalinex-ports assign <COM number> 00:11:22:33:44:55"),
                       QStringLiteral("OK: Dravon's port COM 1 is no Bluetooth scanner: ports.conf gives it none, so "
                                      "it is the device {root}/dev/rfcomm0")};
    // With nothing paired, a scanner named in ports.conf is only warned about, since Dravon's port
    // is the tty.
    s.devices = {};
    QTest::addRow("nothing paired while ports.conf names a scanner taken for OK")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: No device is paired with this computer.\nTo reach a scanner by "
                                      "Bluetooth, pair it"),
                       QStringLiteral("WARNING: COM 2 is the Bluetooth scanner AA:BB:CC:DD:EE:FF ({conf}, line 1), "
                                      "but AA:BB:CC:DD:EE:FF is not paired")};
    s = ready;
    s.ports = {};
    s.bluetoothd = S::Bluetoothd::AdapterOn;
    // Dravon's port is COM 1, so the advice assigns Wand 7 to COM 1. The Headset, paired without
    // SPP, is only listed.
    s.devices = {wand, {Headset, QStringLiteral("Headset"), true, false}};
    QTest::addRow("paired scanner without a COM number, Dravon's port nowhere")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("OK: Wand 7 (00:11:22:33:44:55) is paired and offers SPP; no COM number"),
                       QStringLiteral("OK:   zorvalinex-ports assign 1 00:11:22:33:44:55"),
                       QStringLiteral("OK: Paired, but without the SPP service: Headset (12:34:56:78:9A:BC)."),
                       QStringLiteral("PROBLEM: there is no {root}/dev/rfcomm* at all"),
                       QStringLiteral("PROBLEM: give it COM 1 in Scanner ports (zorvalinex-ports), which needs no "
                                      "root, or:\n  zorvalinex-ports assign 1 <scanner address>\nOr, with root:"),
                       QStringLiteral("PROBLEM:   sudo rfcomm bind 0 <scanner address>")};
    s = ready;
    // While bluetoothd runs, a missing COM 3 is offered the way through Scanner ports first, and
    // rfcomm bind 2 only "with root".
    s.tweaks = {{&DownloadConfig::ComPort, "Com-3"}};
    s.bluetoothd = S::Bluetoothd::AdapterOn;
    QTest::addRow("port not bound while bluetoothd runs: only the way with root offered")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: Dravon's port COM 3 ({root}/dev/rfcomm2) does not exist; there are: "
                                      "COM 1 ({root}/dev/rfcomm0).\nChoose one of those in Kestrum's \"Com Port\" "
                                      "list, or make COM 3:\nPair the scanner in the desktop's Bluetooth settings, "
                                      "then give it COM 3 in Scanner ports"),
                       QStringLiteral("PROBLEM:   zorvalinex-ports assign 3 <scanner address>\nOr, with root:\n  "
                                      "sudo rfcomm bind 2 <scanner address>")};

    // A device by its path in ports.conf: the port of a USB cradle.
    s = ready;
    s.ports = {1};
    s.cradles = {2};
    s.tweaks = {{&DownloadConfig::ComPort, "Com-2"}};
    QTest::addRow("cradle's device from ports.conf judged as the rfcomm device of its number")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("OK: COM 2 ({root}/by-id/cradle2): op may open it as a member"),
                       QStringLiteral("OK: Dravon's port COM 2 is the device {root}/by-id/cradle2 ({conf}, line 1); "
                                      "Ports below judges it.")};
    // Without membership, both the cradle and rfcomm0 lack permission, and one usermod covers
    // both.
    s.member = S::Member::No;
    QTest::addRow("cradle from ports.conf without permission")
        << s << CheckStatus::NoPermission
        << QStringList{QStringLiteral("PROBLEM: COM 2 ({root}/by-id/cradle2): no permission"),
                       QStringLiteral("PROBLEM: COM 1 ({root}/dev/rfcomm0): no permission"),
                       QStringLiteral("PROBLEM:   sudo usermod -aG dialout op")};
    s = ready;
    // The cradle's path gone2 does not exist, so Dravon's COM 2 is missing, and the advice is to
    // plug the cradle in.
    s.missingCradles = {2};
    s.tweaks = {{&DownloadConfig::ComPort, "Com-2"}};
    QTest::addRow("cradle unplugged: the rfcomm binding offered for it")
        << s << CheckStatus::PortMissing
        << QStringList{QStringLiteral("PROBLEM: Dravon's port COM 2 ({root}/by-id/gone2) does not exist; there are: "
                                      "COM 1 ({root}/dev/rfcomm0)."),
                       QStringLiteral("PROBLEM: Plug the scanner's cradle in, or give COM 2 another device or scanner "
                                      "in Scanner ports")};
    // With the tweak cleared Dravon is back on COM 1, so a missing cradle for COM 3 is only a
    // warning.
    s.missingCradles = {3};
    s.tweaks = {};
    QTest::addRow("unplugged cradle of another COM number warned about")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: COM 3 is the device {root}/by-id/gone3 ({conf}, line 1), which does "
                                      "not exist.")};

    // Lines of ports.conf that the programs pass over.
    s = bt;
    s.portsConf = "COM1 = 00:11:22:33:44:55\n"
                  "COM1 = AA:BB:CC:DD:EE:FF\n"
                  "COM0 = 00:11:22:33:44:55\n"
                  "COM 7 is the spare\n"
                  "COM3 = 00:11:22:33:44\n";
    s.sitePortsConf = "COM300 = /dev/ttyUSB0\n";
    QTest::addRow("bad lines of ports.conf not named with file and line")
        << s << CheckStatus::Ready
        << QStringList{
               QStringLiteral("WARNING: {conf}, line 2: \"COM1 = AA:BB:CC:DD:EE:FF\" gives a COM number a second time "
                              "in this file; the first line counts.\nCorrect the line"),
               QStringLiteral("WARNING: {conf}, line 3: \"COM0 = 00:11:22:33:44:55\" names a COM number outside "
                              "1-255"),
               QStringLiteral("WARNING: {conf}, line 4: \"COM 7 is the spare\" is no \"COM<n> = <Bluetooth address "
                              "or device path>\" line; it is passed over."),
               QStringLiteral("WARNING: {conf}, line 5: \"COM3 = 00:11:22:33:44\" is no"),
               QStringLiteral("WARNING: {siteconf}, line 1: \"COM300 = /dev/ttyUSB0\" names a COM number outside"),
               QStringLiteral("OK: Dravon's port COM 1 is the Bluetooth scanner Wand 7 (00:11:22:33:44:55) ({conf}, "
                              "line 1)")};
    s = bt;
    // One address under COM 1 and COM 3: the advice removes the higher number and keeps COM 1.
    s.portsConf = "COM1 = 00:11:22:33:44:55\nCOM3 = 00:11:22:33:44:55\n";
    QTest::addRow("one scanner under two COM numbers taken for OK")
        << s << CheckStatus::Ready
        << QStringList{
               QStringLiteral("WARNING: ports.conf gives the scanner 00:11:22:33:44:55 more than one COM number "
                              "(COM 1, COM 3); a scanner has one, and programs using two of them at once would "
                              "knock each other's link off.\nKeep one: remove the others in Scanner ports, or "
                              "with zorvalinex-ports remove 3")};
    s = ready;
    // Per the expected pieces, {conf} cannot be read, so its COM numbers are not used, and the
    // status stays Ready.
    s.portsConf = "/";
    QTest::addRow("unreadable ports.conf passed over in silence")
        << s << CheckStatus::Ready
        << QStringList{QStringLiteral("WARNING: Cannot read {conf}: "),
                       QStringLiteral("WARNING: its COM numbers are not used.")};
}

// Builds the scene and replaces the {…} marks with paths under the fake root. It then runs the
// whole check and compares status and verdict. Each expected piece must match a finding, and each
// WARNING, PROBLEM or NOTE finding must match a piece; OK findings may go unlisted.
void TestSetupCheck::faultsUsersMeet()
{
    QFETCH(Scene, scene);
    QFETCH(CheckStatus, status);
    QFETCH(QStringList, expected);
    FakeSystem system;
    QVERIFY(system.build(scene));
    for (QString &piece : expected)
        piece.replace(QStringLiteral("{root}"), system.path({}))
            .replace(QStringLiteral("{home}"), system.path(QStringLiteral("home")))
            .replace(QStringLiteral("{start}"), system.path(QStringLiteral("start")))
            .replace(QStringLiteral("{conf}"), system.path(QStringLiteral("config/zorvalinex/ports.conf")))
            .replace(QStringLiteral("{siteconf}"), system.path(QStringLiteral("site/zorvalinex/ports.conf")));

    // formatReport's text is used only in failure messages, so a failure shows the whole report.
    const CheckReport report = SetupChecks::run(system.view());
    const QString text = formatReport(report);
    QCOMPARE(report.status, status);
    // The verdict says the same as the status.
    QCOMPARE(report.sections.constLast().findings.size(), 1);
    QCOMPARE(report.sections.constLast().findings.constFirst().level,
             status == CheckStatus::Ready ? Finding::Level::Ok : Finding::Level::Problem);

    QStringList findings;
    // i + 1 stops before the last section, the verdict. The verdict is added once below under a
    // "RESULT: " prefix, for example "RESULT: OK: A download could start…".
    for (qsizetype i = 0; i + 1 < report.sections.size(); ++i)
        for (const Finding &finding : report.sections.at(i).findings)
            findings << described(finding);
    // "RESULT: words" pieces are looked for in the verdict.
    findings << QStringLiteral("RESULT: ") + described(report.sections.constLast().findings.constFirst());
    for (const QString &piece : std::as_const(expected)) {
        // section(':', 0, 0) is the text up to the first colon; section(':', 1) is everything
        // after it, later colons included. mid(1) drops the one space. For example, "PROBLEM:
        // sudo rfcomm bind 0 <scanner address>" leaves two leading spaces, matching an indented
        // fix line.
        const QString level = piece.section(QLatin1Char(':'), 0, 0);
        const QString words = piece.section(QLatin1Char(':'), 1).mid(1);
        const bool found = std::any_of(findings.cbegin(), findings.cend(), [&](const QString &finding) {
            return finding.startsWith(level + QLatin1Char(':')) && finding.contains(words);
        });
        QVERIFY2(found, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(piece, text)));
    }
    for (const QString &finding : std::as_const(findings)) {
        // OK findings and the verdict are not required to be listed, so rows name only the OK
        // pieces they care about.
        if (finding.startsWith(QLatin1String("OK:")) || finding.startsWith(QLatin1String("RESULT:")))
            continue;
        const bool wanted = std::any_of(expected.cbegin(), expected.cend(), [&](const QString &piece) {
            return finding.startsWith(piece.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')) &&
                   finding.contains(piece.section(QLatin1Char(':'), 1).mid(1));
        });
        QVERIFY2(wanted, qPrintable(QStringLiteral("unexpected finding:\n%1\nin:\n%2").arg(finding, text)));
    }
    // It only looked: no lock file taken, removed or changed, no line set, no byte sent.
    const QString changed = system.untouched();
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

// Each row plays one bluetoothd state and gives the state the bus reading must report, the status,
// and one piece the Bluetooth section must hold.
void TestSetupCheck::bluetoothdReadOverTheBus_data()
{
    QTest::addColumn<Played>("played");
    QTest::addColumn<BluetoothView::State>("state");
    QTest::addColumn<CheckStatus>("status");
    QTest::addColumn<QString>("expected"); // "LEVEL: piece" of a finding of the Bluetooth section

    using S = BluetoothView::State;
    QTest::addRow("bluetoothd's paired scanner not read from the bus")
        << Played::Paired << S::Running << CheckStatus::Ready
        << QStringLiteral("OK: Dravon's port COM 1 is the Bluetooth scanner Wand 7 (00:11:22:33:44:55)");
    QTest::addRow("adapter switched off read as on") << Played::AdapterOff << S::Running << CheckStatus::PortMissing
                                                     << QStringLiteral("PROBLEM: but the Bluetooth adapter is off.");
    QTest::addRow("scanner's services without SPP read as offering it")
        << Played::WithoutSpp << S::Running << CheckStatus::PortMissing
        << QStringLiteral("PROBLEM: but it offers no SPP service.");
    QTest::addRow("scanner bluetoothd knows but never paired taken for paired")
        << Played::NotPaired << S::Running << CheckStatus::PortMissing
        << QStringLiteral("PROBLEM: but 00:11:22:33:44:55 is not paired with this computer.");
    QTest::addRow("nobody owning org.bluez taken for bluetoothd running")
        << Played::NotRunning << S::NotRunning << CheckStatus::PortMissing
        << QStringLiteral("PROBLEM: bluetoothd is not running, so COM 1 cannot be reached");
    QTest::addRow("system bus out of reach taken for bluetoothd running")
        << Played::NoSystemBus << S::NoSystemBus << CheckStatus::PortMissing
        << QStringLiteral("PROBLEM: The system bus (D-Bus) cannot be reached");
}

// The real reading of bluetoothd, against the fake one on the private bus; the check only asks, so the fake sees
// no profile registered and no call on the scanner's device.
void TestSetupCheck::bluetoothdReadOverTheBus()
{
    QFETCH(Played, played);
    QFETCH(BluetoothView::State, state);
    QFETCH(CheckStatus, status);
    QFETCH(QString, expected);

    Scene scene;
    scene.ports = {};
    scene.portsConf = "COM1 = 00:11:22:33:44:55\n";
    FakeSystem system;
    QVERIFY(system.build(scene));
    FakeBluez fake;
    // For NotRunning, no fake is started, so nobody owns org.bluez on the private bus. NoSystemBus
    // reads over another connection below.
    if (played != Played::NotRunning && played != Played::NoSystemBus) {
        QString why;
        QVERIFY2(fake.start(&why), qPrintable(why));
        QVERIFY(fake.addAdapter());
        QVERIFY(
            fake.addScanner(Wand, QStringLiteral("Wand 7"), played != Played::NotPaired, played != Played::WithoutSpp));
        // The adapter is added powered, then turned off through the fake's SetPowered.
        if (played == Played::AdapterOff)
            QVERIFY(fake.ok(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false}));
    }

    SystemView view = system.view();
    if (played == Played::NoSystemBus) {
        const QString nowhere = QStringLiteral("nowhere");
        // The socket path under the fake root is never created, so this named connection cannot
        // connect. It is dropped right after the read so that the name "nowhere" does not keep it
        // for a later row.
        view.bluetooth = BluetoothView::read(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + system.path(QStringLiteral("no-bus")), nowhere));
        QDBusConnection::disconnectFromBus(nowhere);
    } else {
        view.bluetooth = BluetoothView::read(QDBusConnection::systemBus());
    }
    QCOMPARE(view.bluetooth.state, state);

    const CheckReport report = SetupChecks::run(view);
    QCOMPARE(report.status, status);
    QStringList findings;
    for (const CheckReport::Section &section : report.sections)
        if (section.title == QLatin1String("Bluetooth"))
            for (const Finding &finding : section.findings)
                findings << described(finding);
    const QString level = expected.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
    const QString words = expected.section(QLatin1Char(':'), 1).mid(1);
    QVERIFY2(std::any_of(findings.cbegin(), findings.cend(),
                         [&](const QString &finding) { return finding.startsWith(level) && finding.contains(words); }),
             qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(expected, formatReport(report))));
    // Only a running fake can be asked whether the check made calls on the scanner or registered a
    // profile; both lists must stay empty.
    if (fake.isRunning()) {
        QCOMPARE(fake.deviceCalls(Wand), QStringList());
        QCOMPARE(fake.registrations(), QStringList());
    }
    const QString changed = system.untouched();
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

// Each row gives a caller, a device's owner, group and mode, and the session's groups. S_IFCHR
// makes every mode a character device, as the crw listing in the texts shows.
void TestSetupCheck::access_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QList<uint>>("sessionGroups");
    QTest::addColumn<Finding::Level>("level");
    QTest::addColumn<QString>("words");
    const uint user = 1000;
    const uint dialout = 20;
    const uint chr = S_IFCHR;
    using L = Finding::Level;
    QTest::addRow("owner may open it") << user << user << dialout << (chr | 0600) << QList<uint>{100} << L::Ok
                                       << QStringLiteral("op owns it");
    // 0466: the owner is judged by the owner bits alone, which lack write, so being in the group
    // with rw does not help.
    QTest::addRow("owner without write bit is not helped by the group")
        << user << user << dialout << (chr | 0466) << QList<uint>{dialout} << L::Problem
        << QStringLiteral("op owns it but may not read and write it (cr--rw-rw-)");
    // 0646: a member is judged by the group bits (read only), not by the others' rw, so only the
    // owner may open it.
    QTest::addRow("member of a group that may only read is not helped by everyone's bits")
        << user << 0u << dialout << (chr | 0646) << QList<uint>{dialout} << L::Problem
        << QStringLiteral("only its owner may open it");
    QTest::addRow("everyone may open it, no group needed")
        << user << 0u << dialout << (chr | 0666) << QList<uint>{100} << L::Ok << QStringLiteral("everyone may open it");
    // A device in group 0: the advice is to give the device to dialout. access() checks across
    // every row that "usermod -aG root" is never suggested.
    QTest::addRow("device in root's group: joining root is never the advice")
        << user << 0u << 0u << (chr | 0660) << QList<uint>{100} << L::Problem
        << QStringLiteral("give it to group \"dialout\"");
    // uid 0 may open a 0600 device it owns.
    QTest::addRow("root may open anything")
        << 0u << 0u << 0u << (chr | 0600) << QList<uint>{0} << L::Ok << QStringLiteral("root may open it");
}

void TestSetupCheck::access()
{
    QFETCH(uint, uid);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    QFETCH(QList<uint>, sessionGroups);
    QFETCH(Finding::Level, level);
    QFETCH(QString, words);
    SystemView view;
    // The same list is given as both group lists.
    view.user = {QStringLiteral("op"), uid, sessionGroups, sessionGroups};
    // Only gid 20 has a name; any other gid shows as its number, so root's group reads "0".
    view.groupName = [](uint gid) { return gid == 20 ? QStringLiteral("dialout") : QString::number(gid); };
    const Finding finding =
        SetupChecks::checkAccess(QStringLiteral("COM 1 (/dev/rfcomm0)"), {owner, group, mode}, view);
    const QString text = described(finding);
    QCOMPARE(finding.level, level);
    QVERIFY2(text.contains(words), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("usermod -aG root")), qPrintable(text));
}

// Width 60: levels are padded to one nine-column field. Text wraps at a space and continues in
// that column, fix lines follow there, and a command wider than the width is never broken.
// "Empty", with no findings, prints nothing, not even its title.
void TestSetupCheck::reportLayout()
{
    CheckReport report;
    const QString longCommand =
        QStringLiteral("  printf '%s\\n' '") + QString(90, QLatin1Char('x')) + QLatin1Char('\'');
    report.sections = {{QStringLiteral("Ports"),
                        {{Finding::Level::Warning,
                          QStringLiteral("COM 1 (/dev/rfcomm0): a finding long enough to need a second line in a "
                                         "terminal of sixty columns"),
                          {QStringLiteral("Do this first:"), longCommand}},
                         {Finding::Level::Ok, QStringLiteral("COM 2 (/dev/rfcomm1): fine."), {}}}},
                       {QStringLiteral("Empty"), {}},
                       {QStringLiteral("Result"), {{Finding::Level::Problem, QStringLiteral("Not ready."), {}}}}};
    // Levels in one column, continuation and fix under the text, commands whole so that they can be copied.
    QCOMPARE(formatReport(report, 60), QStringLiteral("Ports\n"
                                                      "WARNING  COM 1 (/dev/rfcomm0): a finding long enough to need\n"
                                                      "         a second line in a terminal of sixty columns\n"
                                                      "         Do this first:\n"
                                                      "         ") +
                                           longCommand +
                                           QStringLiteral("\n"
                                                          "OK       COM 2 (/dev/rfcomm1): fine.\n"
                                                          "\n"
                                                          "Result\n"
                                                          "PROBLEM  Not ready.\n"));
}

// The executable's folder maps to share/doc/zorvalinex-spp beside its bin folder; a folder not
// named bin gives an empty string.
void TestSetupCheck::docFolderOfAnInstalledCopy_data()
{
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<QString>("docFolder");
    QTest::addRow("package") << QStringLiteral("/usr/bin") << QStringLiteral("/usr/share/doc/zorvalinex-spp");
    QTest::addRow("user's own prefix") << QStringLiteral("/home/op/.local/bin")
                                       << QStringLiteral("/home/op/.local/share/doc/zorvalinex-spp");
    QTest::addRow("no bin folder taken for a prefix") << QStringLiteral("/home/op/src/tools") << QString();
}

void TestSetupCheck::docFolderOfAnInstalledCopy()
{
    QFETCH(QString, executableFolder);
    QFETCH(QString, docFolder);
    QCOMPARE(SystemView::docFolderFor(executableFolder), docFolder);
}

void TestSetupCheck::settingCodes_data()
{
    // In each column, "-" means no file and "/" means a folder at the file's path.
    QTest::addColumn<QByteArray>("user"); // setting-codes.conf in the user's folder; "-" for none, "/" for a folder
    QTest::addColumn<QByteArray>("site");
    // Every finding, "LEVEL: piece of its text or fix", in order; {user} and {site} stand for the two files.
    QTest::addColumn<QStringList>("expected");

    // All six codes in the order the check lists them, each as its title and then its key.
    const QString allUnset = QStringLiteral("\"Factory Default\" (factory-default), \"Default\" (default), \"Bluetooth "
                                            "SPP\" (bluetooth-spp), \"Pairing\" (pairing), \"Real Time\" (real-time), "
                                            "\"Inventory\" (inventory)");
    // Only printing the charts needs them: a note, never a warning on every run.
    QTest::addRow("no file: every code is not set, and where to write them")
        << QByteArray("-") << QByteArray("-")
        << QStringList{QStringLiteral("NOTE: Not set: ") + allUnset,
                       QStringLiteral("NOTE: There is no setting file: none of {user}, {site}."),
                       QStringLiteral("NOTE: \"name = payload\" in {user};")};
    QTest::addRow("the user's entry wins, and each code names its file and line")
        << QByteArray("# mine\nbluetooth-spp datamatrix = USER-BT\n")
        << QByteArray("bluetooth-spp = SITE-BT\npairing code128 = SITE-PAIR\n")
        << QStringList{
               QStringLiteral("OK: \"Bluetooth SPP\" (bluetooth-spp) is set: Data Matrix, from {user}, line 2."),
               QStringLiteral("OK: \"Pairing\" (pairing) is set: Code 128, from {site}, line 2."),
               QStringLiteral("NOTE: Not set: \"Factory Default\" (factory-default), \"Default\" (default), "
                              "\"Real Time\" (real-time), \"Inventory\" (inventory)."),
               QStringLiteral("NOTE: Read: {user}, {site}.")};
    QTest::addRow("a malformed line is named and the site's entry stands")
        << QByteArray("factory-default = F\ndefault = D\nbluetooth-spp = B\npairing aztec = P\nreal-time = R\n"
                      "inventory = I\n")
        << QByteArray("pairing = SITE-PAIR\n")
        << QStringList{
               QStringLiteral("OK: \"Factory Default\" (factory-default) is set: QR Code, from {user}, line 1."),
               QStringLiteral("OK: \"Default\" (default) is set"),
               QStringLiteral("OK: \"Bluetooth SPP\" (bluetooth-spp) is set"),
               QStringLiteral("OK: \"Pairing\" (pairing) is set: QR Code, from {site}, line 1."),
               QStringLiteral("OK: \"Real Time\" (real-time) is set"),
               QStringLiteral("OK: \"Inventory\" (inventory) is set"),
               QStringLiteral("WARNING: {user}, line 4: unknown symbology \"aztec\"; the symbologies are qr, "
                              "code128, datamatrix, pdf417. The charts pass it over.")};
    // An unreadable user file is a warning, yet the site file is still read and both are listed as
    // read.
    QTest::addRow("a folder in the file's place")
        << QByteArray("/") << QByteArray("inventory = I\n")
        << QStringList{QStringLiteral("OK: \"Inventory\" (inventory) is set"),
                       QStringLiteral("WARNING: {user}: the file cannot be read: it is not a regular file."),
                       QStringLiteral("NOTE: Not set: \"Factory Default\""),
                       QStringLiteral("NOTE: Read: {user}, {site}.")};
}

// Writes each given file under a fresh temporary root. The findings must match the expected pieces
// in order, and every finding must be matched by some piece.
void TestSetupCheck::settingCodes()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, site);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString userFile = root.filePath(QStringLiteral("home/zorvalinex/setting-codes.conf"));
    const QString siteFile = root.filePath(QStringLiteral("xdg/zorvalinex/setting-codes.conf"));
    for (const auto &[file, content] : {std::pair{userFile, user}, std::pair{siteFile, site}}) {
        if (content == "-")
            continue;
        // For "/" the file's own path becomes a folder; otherwise only its parent folder is made,
        // and the content is written into it.
        QVERIFY(QDir().mkpath(content == "/" ? file : QFileInfo(file).path()));
        if (content != "/")
            QVERIFY(TestFiles::write(file, content));
    }

    SystemView view;
    view.settingCodeFiles = {userFile, siteFile};
    const CheckReport::Section section = SetupChecks::checkSettingCodes(view);
    QCOMPARE(section.title, QStringLiteral("Setting codes"));
    QStringList findings;
    for (const Finding &finding : section.findings)
        findings << described(finding);
    const QString text = findings.join(QLatin1Char('\n'));
    // Several pieces may describe one finding; the findings come in the pieces' order, and none goes unnamed.
    qsizetype at = 0;
    QList<qsizetype> named;
    for (QString piece : std::as_const(expected)) {
        piece.replace(QStringLiteral("{user}"), userFile).replace(QStringLiteral("{site}"), siteFile);
        const QString level = piece.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
        const QString words = piece.section(QLatin1Char(':'), 1).mid(1);
        while (at < findings.size() && !(findings.at(at).startsWith(level) && findings.at(at).contains(words)))
            ++at;
        QVERIFY2(at < findings.size(), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(piece, text)));
        named << at;
    }
    // Every finding's index must have been matched by at least one piece.
    for (qsizetype i = 0; i < findings.size(); ++i)
        QVERIFY2(named.contains(i), qPrintable(QStringLiteral("unexpected finding:\n%1").arg(findings.at(i))));
}

void TestSetupCheck::settingCodesPointToTheDocuments_data()
{
    // When installed is true, the doc folder exists with guide.md and the example file; otherwise
    // the folder is never made.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("pointers");
    QTest::addRow("installed copy points to a source tree")
        << true
        << QStringLiteral("guide ({doc}/guide.md, \"Setting barcodes\") and {doc}/examples/setting-codes.conf show");
    QTest::addRow("build tree points to the package's place")
        << false
        << QStringLiteral("guide (/usr/share/doc/zorvalinex-spp/guide.md, \"Setting barcodes\") and "
                          "/usr/share/doc/zorvalinex-spp/examples/setting-codes.conf show");
}

void TestSetupCheck::settingCodesPointToTheDocuments()
{
    QFETCH(bool, installed);
    QFETCH(QString, pointers);
    QTemporaryDir root;
    const QString doc = root.filePath(QStringLiteral("doc"));
    // Only here are the documents written. Without them the pointers fall back to the package's
    // place under /usr/share/doc.
    if (installed) {
        QVERIFY(QDir().mkpath(doc + QStringLiteral("/examples")));
        QVERIFY(TestFiles::write(doc + QStringLiteral("/guide.md"), "# Guide\n"));
        QVERIFY(TestFiles::write(doc + QStringLiteral("/examples/setting-codes.conf"), "# codes\n"));
    }
    SystemView view;
    // A single path that is never created.
    view.settingCodeFiles = {root.filePath(QStringLiteral("setting-codes.conf"))};
    view.docFolder = doc;
    QString text;
    // The findings are joined with no separator, so the expected pointer text must lie inside one
    // finding or span the joins.
    for (const Finding &finding : SetupChecks::checkSettingCodes(view).findings)
        text += described(finding);
    pointers.replace(QStringLiteral("{doc}"), doc);
    QVERIFY2(text.contains(pointers), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestSetupCheck)
#include "tst_setupcheck.moc"
