// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandframe.h"
#include "portnaming.h"
#include "portreply.h"
#include "processname.h"
#include "scannersimulator.h"
#include "serialport.h"
#include "testfiles.h"
#include "uucplock.h"
#include "waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using CommandFrame::Op;

// The port against the scanner simulator on a real pseudo-terminal.
class TestSerialPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Locks go to a private folder for the whole run, so these tests never touch the machine's
    // real lock folder.
    void initTestCase();
    void init();
    void settingsText_data();
    void settingsText();
    void deviceNames();
    void pauseRunsWindowEvents();
    void waitIsCutShortByStop();
    void highBytesAndNulPassUnchanged();
    void nulDiscardDropsNul();
    void secondOpenOfSameDeviceIsRefused();
    void sameNumberInOtherFolderIsIndependent();
    void missingDeviceAndPortZeroFail();
    void vanishedDeviceIsReported();
    void presentPortsListed();
    void presentBluetoothLinksListed();
    void lockFileNames_data();
    void lockFileNames();
    void lockFileIsTakenAndGivenBack();
    void lockFilesOfOthers_data();
    void lockFilesOfOthers();
    void lockFolderWeMayNotWriteIsNoObstacle();
    void laterOpenerWithoutRootIsRefused();

private:
    bool openOn(SerialPort &port, ScannerSimulator &sim);
    // The lock file that stands for the simulator's device.
    QString lockFileOf(const ScannerSimulator &sim) const;

    // Holds every lock file the ports create during the run; init empties it before each test.
    QTemporaryDir m_locks;
};

namespace {

// Writes a pid right-aligned in ten characters plus a newline. For example, pid 4321 gives six
// spaces, "4321" and "\n", which is 11 bytes.
QByteArray lockText(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

// Takes the first line of the trimmed content as the pid. Text that is not a number gives 0, so
// "garbage\n" yields 0, while "1234\nminicom\nhost\n" yields 1234.
qint64 readLeadingPid(const QByteArray &content)
{
    bool ok = false;
    const qint64 pid = content.trimmed().split('\n').constFirst().toLongLong(&ok);
    return ok ? pid : 0;
}

// The id of a process that has just ended, for a stale lock.
qint64 endedProcess()
{
    // The child exits at once and waitpid reaps it, so the returned pid names no running process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Opens the device from another process as a program without root would (as "nobody" when we are root); the
// child's exit status: 0 opened, 1 refused as busy, 2 refused otherwise.
int openFromOtherProgram(const QString &device)
{
    // The path is encoded before fork so the child only calls open and _exit. The child sets the
    // group before the user, because a process that is no longer root could not change its group
    // afterwards. Exit code 3 means the rights could not be dropped, and -1 means the child did
    // not exit normally.
    const QByteArray path = QFile::encodeName(device);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // O_NONBLOCK keeps open from waiting on the terminal's line state, so the child only
        // reports whether the open was allowed.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : errno == EBUSY ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Points UucpLock at the private folder before any port is opened.
void TestSerialPort::initTestCase()
{
    QVERIFY(m_locks.isValid());
    UucpLock::useFolderForTests(m_locks.path());
}

QString TestSerialPort::lockFileOf(const ScannerSimulator &sim) const
{
    return m_locks.filePath(UucpLock::fileNameFor(TestFiles::realPath(sim.devicePath())));
}

// SPP_PORTS_DIR is cleared so that only openOn or the test itself sets it. The lock folder is set
// again because lockFolderWeMayNotWriteIsNoObstacle points it elsewhere for a while.
void TestSerialPort::init()
{
    qunsetenv("SPP_PORTS_DIR");
    // Every test starts with no lock files: pseudo-terminal numbers are reused, so a lock file an earlier test left
    // for pts/3 would stand for the next simulator that gets pts/3.
    QDir locks(m_locks.path());
    for (const QString &name : locks.entryList(QDir::Files | QDir::System | QDir::Hidden))
        QVERIFY(locks.remove(name));
    UucpLock::useFolderForTests(m_locks.path());
}

// The simulator's ports folder holds a COM1 link to its pseudo-terminal, so port number 1 opens
// the simulator.
bool TestSerialPort::openOn(SerialPort &port, ScannerSimulator &sim)
{
    qputenv("SPP_PORTS_DIR", QFile::encodeName(sim.portsDir()));
    port.setPortNumber(1);
    return port.openPort();
}

// Rates from 2400 to 19200 and parity in either case are accepted. Any rejected text leaves the
// port on its default.
void TestSerialPort::settingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::addRow("download program form") << QStringLiteral("9600,n,8,1") << true;
    QTest::addRow("manager form") << QStringLiteral("9600,N,8,1") << true;
    QTest::addRow("fastest configurable") << QStringLiteral("19200,n,8,1") << true;
    QTest::addRow("slowest configurable") << QStringLiteral("2400,n,8,1") << true;
    QTest::addRow("empty baud from a broken config") << QStringLiteral(",n,8,1") << false;
    QTest::addRow("unknown rate") << QStringLiteral("12345,n,8,1") << false;
    QTest::addRow("words") << QStringLiteral("fast,n,8,1") << false;
    QTest::addRow("missing parts") << QStringLiteral("9600") << false;
    QTest::addRow("bad parity") << QStringLiteral("9600,x,8,1") << false;
}

void TestSerialPort::settingsText()
{
    QFETCH(QString, text);
    QFETCH(bool, usable);
    SerialPort port;
    QCOMPARE(port.setSettings(text), usable);
    // An accepted text is kept as given, with its parity letter in the case it had; a rejected one
    // leaves "9600,n,8,1".
    QCOMPARE(port.settings(), usable ? text : QStringLiteral("9600,n,8,1"));
}

// COM numbers count from 1 and rfcomm devices from 0, so COM12 is rfcomm11. A relative
// SPP_PORTS_DIR is used as given.
void TestSerialPort::deviceNames()
{
    QCOMPARE(SerialPort::deviceNameFor(1), QStringLiteral("/dev/rfcomm0"));
    QCOMPARE(SerialPort::deviceNameFor(12), QStringLiteral("/dev/rfcomm11"));
    qputenv("SPP_PORTS_DIR", "ports");
    QCOMPARE(SerialPort::deviceNameFor(3), QStringLiteral("ports/COM3"));
}

// Even a pause of 0 ms runs events already queued. A longer pause keeps running events for the
// whole time: the timer fires at 100 ms, yet the pause lasts at least 300 ms.
void TestSerialPort::pauseRunsWindowEvents()
{
    int ran = 0;
    const auto run = [&] { ++ran; };
    QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
    QVERIFY(pauseMs(0));
    QCOMPARE(ran, 1);

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(100, this, [&] { ++ran; });
    QVERIFY(pauseMs(300));
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(ran, 2);
}

// pauseMs returns false when the stop flag is raised. Here the flag is raised after 100 ms, well
// before the 5 s pause would end.
void TestSerialPort::waitIsCutShortByStop()
{
    StopFlag stop;
    QTimer::singleShot(100, &stop, &StopFlag::raise);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!pauseMs(5000, &stop));
    QVERIFY(clock.elapsed() < 2000);
}

// The record is passed to the simulator with escape sequences. The reply must carry NUL and high
// bytes through the port unchanged, and is compared as hex so they stay visible.
void TestSerialPort::highBytesAndNulPassUnchanged()
{
    ScannerSimulator sim;
    const QString record = QStringLiteral("A\\x00\\xBA\\xFFZ");
    QVERIFY(sim.start({QStringLiteral("--record"), record}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Download)));
    const Reply line = readReply(port, 3000);
    QCOMPARE(line.end, ReplyEnd::Reply);
    QCOMPARE(line.text.toHex(' '), QByteArray::fromHex("4100BAFF5A").toHex(' '));
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 16"), 1000));
}

// The NUL discard setting is made before opening, and the NUL between "1" and "2" is dropped from
// the reply.
void TestSerialPort::nulDiscardDropsNul()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--record"), QStringLiteral("1\\x002")}));
    SerialPort port;
    port.setNullDiscard(true);
    QVERIFY(openOn(port, sim));
    QVERIFY(port.sendBytes(CommandFrame::command(Op::Download)));
    QCOMPARE(readReply(port, 3000).text, QByteArray("12"));
}

// The second port on the same device is refused as busy while the first is open. The error text
// names the device, the holder's program, its pid and the lock file. Once the first port closes,
// the second can open.
void TestSerialPort::secondOpenOfSameDeviceIsRefused()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    SerialPort first;
    QVERIFY(openOn(first, sim));
    SerialPort second;
    QVERIFY(!openOn(second, sim));
    QCOMPARE(second.openError(), SerialPort::OpenError::Busy);
    // The holder by the name the user knows, with its process id.
    QCOMPARE(second.lockHolderProgram(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(second.errorText(),
             QStringLiteral("%1: in use by %2 (process %3, lock file %4)")
                 .arg(second.device(), second.lockHolderProgram(), QString::number(::getpid()), lockFileOf(sim)));
    first.closePort();
    QVERIFY(openOn(second, sim));
}

// Each simulator has its own ports folder and pseudo-terminal, so two ports both on COM1 lock
// different devices and do not block each other.
void TestSerialPort::sameNumberInOtherFolderIsIndependent()
{
    ScannerSimulator one;
    ScannerSimulator two;
    QVERIFY(one.start({}));
    QVERIFY(two.start({}));
    SerialPort a;
    SerialPort b;
    QVERIFY(openOn(a, one));
    QVERIFY(openOn(b, two));
}

// The empty ports folder has no COM1, so opening reports NoDevice. Port number 0 is rejected
// outright.
void TestSerialPort::missingDeviceAndPortZeroFail()
{
    QTemporaryDir empty;
    qputenv("SPP_PORTS_DIR", QFile::encodeName(empty.path()));
    SerialPort port;
    QVERIFY(!port.openPort());
    QCOMPARE(port.openError(), SerialPort::OpenError::NoDevice);
    QVERIFY(!port.setPortNumber(0));
    QVERIFY(!port.isOpen());
}

// Stopping the simulator removes the pseudo-terminal under the open port. The port must notice at
// once, emit linkFailed exactly once, close itself and remove its lock file. Later sends and reads
// then fail with the lost link instead of a time-out.
void TestSerialPort::vanishedDeviceIsReported()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    QSignalSpy failed(&port, &SerialPort::linkFailed);
    const QString lock = lockFileOf(sim);
    QVERIFY(QFile::exists(lock));
    sim.stop();
    // The wait ends with the lost link, not with its own time-out.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(waitForInput(port, 5000), WaitResult::LinkLost);
    QVERIFY(clock.elapsed() < 4000);
    QVERIFY(port.linkLost());
    QCOMPARE(failed.count(), 1);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.sendBytes(CommandFrame::command(Op::Version)));
    QCOMPARE(readReply(port, 1000).end, ReplyEnd::LinkLost);
    // A lock left behind would keep every program off the device once it comes back.
    QVERIFY(!QFile::exists(lock));
}

// Only exact names COM1 to COM255 without leading zeros count, and a link to nothing does not. The
// list comes back sorted ascending, whatever order the files were made in.
void TestSerialPort::presentPortsListed()
{
    QTemporaryDir dir;
    qputenv("SPP_PORTS_DIR", QFile::encodeName(dir.path()));
    QCOMPARE(SerialPort::presentPortNumbers(), QList<int>{});
    // Real names count; look-alikes that deviceNameFor never opens, and links to nothing, do not.
    for (const char *name : {"COM7", "COM255", "COM3", "COM256", "COM0", "COM07", "COMx", "com2"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("COM9"))));
    QCOMPARE(SerialPort::presentPortNumbers(), (QList<int>{3, 7, 255}));
}

// rfcomm255 would be COM 256 and is left out, as are rfcomm01 with its leading zero, rfcommx, and
// unrelated names such as ttyS0.
void TestSerialPort::presentBluetoothLinksListed()
{
    // The same rules for /dev's rfcomm links, which are numbered from 0: rfcomm0 is COM 1, rfcomm254 COM 255.
    QTemporaryDir dev;
    const PortNaming naming = PortNaming::rfcomm(dev.path());
    for (const char *name : {"rfcomm0", "rfcomm254", "rfcomm255", "rfcomm01", "rfcommx", "ttyS0"}) {
        QFile file(dev.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(naming.presentPortNumbers(), (QList<int>{1, 255}));
    QCOMPARE(naming.deviceFor(1), dev.filePath(QStringLiteral("rfcomm0")));
}

// Each row gives a device path and its lock file name: the part below /dev, with any "/" turned
// into "_".
void TestSerialPort::lockFileNames_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("name");
    QTest::addRow("bound Bluetooth link") << QStringLiteral("/dev/rfcomm0") << QStringLiteral("LCK..rfcomm0");
    QTest::addRow("folder below /dev joined by an underscore")
        << QStringLiteral("/dev/pts/3") << QStringLiteral("LCK..pts_3");
    QTest::addRow("USB cradle") << QStringLiteral("/dev/ttyUSB1") << QStringLiteral("LCK..ttyUSB1");
}

void TestSerialPort::lockFileNames()
{
    QFETCH(QString, device);
    QFETCH(QString, name);
    QCOMPARE(UucpLock::fileNameFor(device), name);
}

// The lock must exist while the port is open, hold exactly lockText of this process, and be gone
// after closePort.
void TestSerialPort::lockFileIsTakenAndGivenBack()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    SerialPort port;
    QVERIFY(openOn(port, sim));
    // Named after the device the link points to, holding our process id as minicom and cu write it.
    const QString lock = lockFileOf(sim);
    QVERIFY2(QFileInfo(lock).fileName().startsWith(QStringLiteral("LCK..pts_")), qPrintable(lock));
    QCOMPARE(TestFiles::read(lock), lockText(::getpid()));
    port.closePort();
    QVERIFY(!QFile::exists(lock));
}

// The parent of the test process is surely running. The first three rows expect the open to be
// refused; only the lock of an ended process is replaced by ours.
void TestSerialPort::lockFilesOfOthers_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("refused");
    const qint64 running = ::getppid();
    QTest::addRow("terminal program holding the port is ignored") << lockText(running) << true;
    QTest::addRow("lock in QSerialPort's form is ignored")
        << (QByteArray::number(running) + "\nminicom\nhost\n") << true;
    QTest::addRow("lock naming no process is taken away") << QByteArray("garbage\n") << true;
    QTest::addRow("stale lock of a program that ended is kept") << lockText(endedProcess()) << false;
}

// A refused open must leave the other program's lock byte for byte as it was, and keep it after
// closePort, since it is not ours. A stale lock is overwritten with our pid and removed on close.
void TestSerialPort::lockFilesOfOthers()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    const QString lock = lockFileOf(sim);
    QVERIFY(TestFiles::write(lock, content));
    SerialPort port;
    QCOMPARE(openOn(port, sim), !refused);
    if (refused) {
        QCOMPARE(port.openError(), SerialPort::OpenError::Busy);
        // The holder is the pid on the lock's first line, or 0 when that line is not a number.
        QCOMPARE(port.lockHolder(), readLeadingPid(content));
        const qint64 holder = readLeadingPid(content);
        // The running holder (this test's parent) by the name /proc gives it, not by what a lock file says.
        if (holder > 0)
            QCOMPARE(port.errorText(), QStringLiteral("%1: in use by %2 (process %3, lock file %4)")
                                           .arg(port.device(), programNameOf(holder), QString::number(holder), lock));
        else
            QCOMPARE(port.errorText(),
                     QStringLiteral("%1: in use by another program (a program whose lock file names no process, lock "
                                    "file %2)")
                         .arg(port.device(), lock));
        QCOMPARE(TestFiles::read(lock), content);
    } else {
        QCOMPARE(TestFiles::read(lock), lockText(::getpid()));
    }
    port.closePort();
    QCOMPARE(QFile::exists(lock), refused);
}

// The lock folder is pointed at one that does not exist, so no lock file can be written. Opening
// still succeeds, and a second opener is still refused as busy.
void TestSerialPort::lockFolderWeMayNotWriteIsNoObstacle()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    UucpLock::useFolderForTests(m_locks.filePath(QStringLiteral("missing")));
    SerialPort first;
    const bool opened = openOn(first, sim);
    // Without a lock file the other claims still keep a second opener out.
    SerialPort second;
    const bool secondOpened = openOn(second, sim);
    // The folder is restored before the checks, because a failing QVERIFY returns at once.
    UucpLock::useFolderForTests(m_locks.path());
    QVERIFY(opened);
    QVERIFY(!secondOpened);
    QCOMPARE(second.openError(), SerialPort::OpenError::Busy);
}

// A separate process is used because it opens the device directly, without the lock file. It is
// refused with EBUSY while our port is open, and can open the device once the port is closed.
void TestSerialPort::laterOpenerWithoutRootIsRefused()
{
    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    const QString device = TestFiles::realPath(sim.devicePath());
    // A pseudo-terminal belongs to its maker; let "nobody" try it too, as a user's own terminal program would.
    if (::geteuid() == 0)
        QVERIFY(::chmod(QFile::encodeName(device).constData(), 0666) == 0);
    SerialPort port;
    QVERIFY2(openOn(port, sim), qPrintable(port.errorText()));
    QCOMPARE(openFromOtherProgram(device), 1);
    port.closePort();
    QCOMPARE(openFromOtherProgram(device), 0);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
