// SPDX-License-Identifier: GPL-3.0-or-later

#include "comlock.h"
#include "fakebluez.h"
#include "portmessages.h"
#include "portreply.h"
#include "serialport.h"
#include "waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The same address that initTestCase writes for COM4 in ports.conf, which is how port number 4
// reaches this device.
const QString Scanner = QStringLiteral("00:11:22:33:44:55");
// The name shown in the failure texts beside the address, as in "Wand 7 (00:11:22:33:44:55) is
// busy".
const QString Alias = QStringLiteral("Wand 7");

// The scanner's side of the link: what the program sent, and answers.
QByteArray readFrom(int fd, int count, int timeoutMs = 5000)
{
    // Returns whatever arrived before count bytes, a poll time-out or the end of the socket, so a
    // short reply fails a comparison instead of hanging the test.
    QByteArray got;
    while (got.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0)
            break;
        char buffer[256];
        // Never reads past count, so bytes beyond it stay in the socket for a later read.
        const ssize_t n = ::read(fd, buffer, std::min<std::size_t>(sizeof buffer, count - got.size()));
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

bool writeTo(int fd, const QByteArray &bytes)
{
    // A single write: a partial write counts as failure.
    return ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
}

} // namespace

// A COM number that ports.conf gives to a paired scanner, against a fake bluetoothd: the claim, every refusal, and a
// link that carries bytes as a tty does.
class TestBluetoothPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void refusalsNameTheReason_data();
    void refusalsNameTheReason();
    void linkCarriesBytesBothWays();
    void scannerLeavingIsALostLink();
    void writeAfterTheScannerLeftIsNoCrash();
    void closingGivesTheClaimBack();
    void secondPortOnTheNumberIsBusyWithPid();
    void claimIsKeptForAnotherTry();
    void alreadyConnectedIsGivenUpOnce_data();
    void alreadyConnectedIsGivenUpOnce();
    void lateLinkIsKeptOnlyWhileWanted_data();
    void lateLinkIsKeptOnlyWhileWanted();

private:
    bool openScannerPort(SerialPort &port);
    QTemporaryDir m_home;
    FakeBluez m_fake;
};

void TestBluetoothPort::initTestCase()
{
    QString why;
    // Everything else talks to the fake over this bus; why carries the reason it could not be
    // used.
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    QVERIFY(m_home.isValid());
    // The temporary home's ports.conf maps COM4 to the scanner for every test function.
    QVERIFY(FakeBluez::useHome(m_home, "COM4 = 00:11:22:33:44:55\n"));
}

// A fresh fake for each test function and each data row, so adapters, scanners, injected errors
// and registrations left by one never reach the next; cleanup stops it again.
void TestBluetoothPort::init()
{
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
}

void TestBluetoothPort::cleanup()
{
    m_fake.stop();
}

// Adds an adapter and a scanner with addScanner's defaults, then opens COM4; the port's own error
// text is printed on failure, so that the caller's QVERIFY shows why.
bool TestBluetoothPort::openScannerPort(SerialPort &port)
{
    if (!m_fake.addAdapter() || !m_fake.addScanner(Scanner, Alias))
        return false;
    port.setPortNumber(4);
    if (!port.openPort()) {
        qWarning("%s", qPrintable(port.errorText()));
        return false;
    }
    return true;
}

// Each row sets the fake up flag by flag, fakeRuns to profileElsewhere; expected is the open
// error, and phrase a piece that the user's text must contain. The flags stop at the first missing
// thing: "no adapter" leaves all later ones false.
void TestBluetoothPort::refusalsNameTheReason_data()
{
    QTest::addColumn<bool>("fakeRuns");
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<bool>("powered");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("paired");
    QTest::addColumn<bool>("spp");
    QTest::addColumn<QString>("connectError"); // "name|message"
    QTest::addColumn<bool>("profileElsewhere");
    QTest::addColumn<SerialPort::OpenError>("expected");
    QTest::addColumn<QString>("phrase");

    using E = SerialPort::OpenError;
    // An empty connectError leaves ConnectProfile answering normally.
    const QString none;
    QTest::addRow("no bluetoothd") << false << false << false << false << false << false << none << false
                                   << E::BluetoothNotRunning << QStringLiteral("bluetoothd is not running");
    QTest::addRow("no adapter") << true << false << false << false << false << false << none << false << E::NoAdapter
                                << QStringLiteral("no Bluetooth adapter");
    QTest::addRow("adapter off") << true << true << false << true << true << true << none << false << E::AdapterOff
                                 << QStringLiteral("the Bluetooth adapter is off");
    QTest::addRow("device never seen") << true << true << true << false << false << false << none << false
                                       << E::NotPaired << QStringLiteral("00:11:22:33:44:55 is not paired");
    QTest::addRow("device seen, not paired") << true << true << true << true << false << false << none << false
                                             << E::NotPaired << QStringLiteral("00:11:22:33:44:55 is not paired");
    QTest::addRow("no SPP among its services") << true << true << true << true << true << false << none << false
                                               << E::NoSppService << QStringLiteral("offers no SPP service");
    // This row and the next reach NoSppService through two different error names.
    QTest::addRow("profile unavailable under NotAvailable")
        << true << true << true << true << true << true << QStringLiteral("org.bluez.Error.NotAvailable|Not available")
        << false << E::NoSppService << QStringLiteral("offers no SPP service");
    QTest::addRow("profile unavailable under Failed")
        << true << true << true << true << true << true
        << QStringLiteral("org.bluez.Error.Failed|br-connection-profile-unavailable") << false << E::NoSppService
        << QStringLiteral("offers no SPP service");
    QTest::addRow("page time-out") << true << true << true << true << true << true
                                   << QStringLiteral("org.bluez.Error.Failed|br-connection-page-timeout") << false
                                   << E::OutOfReach << QStringLiteral("is out of reach");
    QTest::addRow("host is down") << true << true << true << true << true << true
                                  << QStringLiteral("org.bluez.Error.Failed|Host is down") << false << E::OutOfReach
                                  << QStringLiteral("is out of reach");
    // A NotReady answer while connecting is told to the user as an adapter that is off.
    QTest::addRow("adapter not ready on connect")
        << true << true << true << true << true << true << QStringLiteral("org.bluez.Error.NotReady|Resource Not Ready")
        << false << E::AdapterOff << QStringLiteral("the Bluetooth adapter is off");
    // Passing answers: a plain reason, and a caller that waits may try again.
    QTest::addRow("a connection under way")
        << true << true << true << true << true << true << QStringLiteral("org.bluez.Error.InProgress|In Progress")
        << false << E::ConnectionBusy << QStringLiteral("Wand 7 (00:11:22:33:44:55) is busy with another Bluetooth");
    QTest::addRow("already connected, also after giving the link up")
        << true << true << true << true << true << true
        << QStringLiteral("org.bluez.Error.AlreadyConnected|Already Connected") << false << E::ConnectionBusy
        << QStringLiteral("Wand 7 (00:11:22:33:44:55) is busy with another Bluetooth");
    // Every bluetoothd answer is normal here; only the SPP registration made elsewhere by the fake
    // leads to ProfileTaken.
    QTest::addRow("profile held elsewhere, perhaps by another login")
        << true << true << true << true << true << true << none << true << E::ProfileTaken
        << QStringLiteral(
               "another program holds the Bluetooth serial profile, which bluetoothd gives to one program at "
               "a time on the whole computer: perhaps this suite in another login");
    // bluetoothd 5.66's words for a BR/EDR connection that failed (btd_error_bredr_conn_from_errno).
    const auto failed = [](const char *text) {
        // Builds "org.bluez.Error.Failed|<text>", so the rows below give only the message.
        return QStringLiteral("org.bluez.Error.Failed|") + QLatin1String(text);
    };
    QTest::addRow("5.66 timeout") << true << true << true << true << true << true << failed("br-connection-timeout")
                                  << false << E::OutOfReach << QStringLiteral("is out of reach");
    // Refused and aborted by the remote side count as busy, while aborted on this side gives
    // AttemptFailed.
    QTest::addRow("5.66 refused") << true << true << true << true << true << true << failed("br-connection-refused")
                                  << false << E::ConnectionBusy << QStringLiteral("is busy with another Bluetooth");
    QTest::addRow("5.66 aborted by remote")
        << true << true << true << true << true << true << failed("br-connection-aborted-by-remote") << false
        << E::ConnectionBusy << QStringLiteral("is busy with another Bluetooth");
    QTest::addRow("5.66 aborted by local")
        << true << true << true << true << true << true << failed("br-connection-aborted-by-local") << false
        << E::AttemptFailed << QStringLiteral("given up on this computer's side");
    QTest::addRow("5.66 create socket") << true << true << true << true << true << true
                                        << failed("br-connection-create-socket") << false << E::AttemptFailed
                                        << QStringLiteral("given up on this computer's side");
    QTest::addRow("5.66 busy") << true << true << true << true << true << true
                               << QStringLiteral("org.bluez.Error.InProgress|br-connection-busy") << false
                               << E::ConnectionBusy << QStringLiteral("is busy with another Bluetooth");
    QTest::addRow("5.66 adapter not powered")
        << true << true << true << true << true << true << failed("br-connection-adapter-not-powered") << false
        << E::AdapterOff << QStringLiteral("the Bluetooth adapter is off");
    // The unknown-connection answer leads to UnknownLink, and the user is told to pair again.
    QTest::addRow("5.66 unknown: pair again")
        << true << true << true << true << true << true << failed("br-connection-unknown") << false << E::UnknownLink
        << QStringLiteral("remove the scanner in the desktop's Bluetooth "
                          "settings, pair it again");
    // 5.69 and later name the forgotten key where 5.66 said "unknown": the same way out.
    QTest::addRow("5.82 key missing: pair again")
        << true << true << true << true << true << true << failed("br-connection-key-missing") << false << E::KeyMissing
        << QStringLiteral("has forgotten its pairing with this computer (org.bluez.Error.Failed: "
                          "br-connection-key-missing). Remove the scanner in the desktop's Bluetooth "
                          "settings, pair it again");
    // The rest of btd_error_bredr_conn_from_errno's words (5.66 and 5.82), and what else bluetoothd says.
    QTest::addRow("not supported: no longer in SPP mode")
        << true << true << true << true << true << true << failed("br-connection-not-supported") << false
        << E::NoSppService << QStringLiteral("offers no SPP service");
    QTest::addRow("canceled mid-connect")
        << true << true << true << true << true << true << failed("br-connection-canceled") << false << E::AttemptFailed
        << QStringLiteral("given up on this computer's side");
    QTest::addRow("SDP search failed") << true << true << true << true << true << true
                                       << failed("br-connection-sdp-search") << false << E::AttemptFailed
                                       << QStringLiteral("given up on this computer's side");
    QTest::addRow("link manager protocol error")
        << true << true << true << true << true << true << failed("br-connection-lmp-protocol-error") << false
        << E::AttemptFailed << QStringLiteral("given up on this computer's side");
    QTest::addRow("too many connections")
        << true << true << true << true << true << true << failed("br-connection-concurrent-connection-limit") << false
        << E::ConnectionBusy << QStringLiteral("is busy with another Bluetooth");
    QTest::addRow("LE tried after the page time-out")
        << true << true << true << true << true << true << failed("le-connection-abort-by-local") << false
        << E::OutOfReach << QStringLiteral("is out of reach");
    QTest::addRow("plain connection refused")
        << true << true << true << true << true << true << failed("Connection refused") << false << E::ConnectionBusy
        << QStringLiteral("is busy with another Bluetooth");
    QTest::addRow("plain connection reset")
        << true << true << true << true << true << true << failed("Connection reset by peer") << false
        << E::ConnectionBusy << QStringLiteral("is busy with another Bluetooth");
    // An error with no mapping is named in full: its error name with its message in parentheses.
    QTest::addRow("any other error is named")
        << true << true << true << true << true << true << QStringLiteral("org.bluez.Error.Failed|Input/output error")
        << false << E::BluetoothFailed << QStringLiteral("org.bluez.Error.Failed (Input/output error)");
}

void TestBluetoothPort::refusalsNameTheReason()
{
    QFETCH(bool, fakeRuns);
    QFETCH(bool, adapter);
    QFETCH(bool, powered);
    QFETCH(bool, known);
    QFETCH(bool, paired);
    QFETCH(bool, spp);
    QFETCH(QString, connectError);
    QFETCH(bool, profileElsewhere);
    QFETCH(SerialPort::OpenError, expected);
    QFETCH(QString, phrase);
    using E = SerialPort::OpenError;

    // The adapter comes before the scanner and before its power is changed, since SetPowered names
    // hci0.
    if (adapter)
        QVERIFY(m_fake.addAdapter());
    if (known)
        QVERIFY(m_fake.addScanner(Scanner, Alias, paired, spp));
    if (adapter && !powered)
        QVERIFY(m_fake.ok(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false}));
    // section splits at the first '|': "org.bluez.Error.Failed|Host is down" gives the error name
    // and the message.
    if (!connectError.isEmpty())
        QVERIFY(m_fake.ok(QStringLiteral("SetConnectError"),
                          {Scanner, connectError.section(u'|', 0, 0), connectError.section(u'|', 1)}));
    if (profileElsewhere)
        QVERIFY(m_fake.registerSppElsewhere());
    // Stopped only after setup, so that every setup call above still reached the fake; the port
    // then finds no bluetoothd.
    if (!fakeRuns)
        m_fake.stop();

    SerialPort port;
    port.setPortNumber(4);
    QVERIFY(!port.openPort());
    QCOMPARE(port.openError(), expected);
    QVERIFY(!port.isOpen());
    // isPassing must hold for OutOfReach, ConnectionBusy and AttemptFailed and for no other error
    // in the table.
    QCOMPARE(SerialPort::isPassing(port.openError()),
             expected == E::OutOfReach || expected == E::ConnectionBusy || expected == E::AttemptFailed);
    const QString detail = PortMessages::openFailure(port);
    QVERIFY2(detail.contains(phrase), qPrintable(detail));
    // With the fake stopped there are no device calls or registrations to ask about.
    if (!fakeRuns)
        return;
    // A device that is not paired is never asked anything that could start a pairing.
    if (known && !paired)
        QCOMPARE(m_fake.deviceCalls(Scanner), QStringList());
    // Nothing is kept after a refusal: not the profile, not the COM number.
    const QStringList held = m_fake.registrations();
    // Only the registration made by registerSppElsewhere may remain.
    QCOMPARE(held.size(), profileElsewhere ? 1 : 0);
    ComLock lock;
    // Taking COM4 again proves that the refused open left no COM lock behind.
    QCOMPARE(lock.acquire(4), ComLock::Result::Taken);
}

void TestBluetoothPort::linkCarriesBytesBothWays()
{
    SerialPort port;
    QVERIFY(openScannerPort(port));
    QVERIFY(port.isBluetooth());
    QCOMPARE(port.device(), Scanner);
    // The descriptor of the scanner's end of the link; the test closes it itself.
    const int scanner = m_fake.takeScannerEnd(Scanner);
    QVERIFY(scanner >= 0);

    // Every byte value goes out unchanged, NUL and bytes above 127 among them.
    const QByteArray frame = QByteArray::fromHex("BA0602070053573030303031"
                                                 "9B0103");
    QVERIFY(port.sendBytes(frame));
    QCOMPARE(readFrom(scanner, frame.size()), frame);
    // Eight bytes, a NUL, a byte above 127 and a closing carriage return among them; the reply is
    // expected as seven, without the carriage return.
    QVERIFY(writeTo(scanner, QByteArray("V\0\xb0 1.2\r", 8)));
    const Reply reply = readReply(port, 3000);
    QVERIFY(reply.ok());
    QCOMPARE(reply.text, QByteArray("V\0\xb0 1.2", 7));
    ::close(scanner);
}

void TestBluetoothPort::scannerLeavingIsALostLink()
{
    SerialPort port;
    QVERIFY(openScannerPort(port));
    // The spy exists before DropLink, so the signal cannot come before anyone listens.
    QSignalSpy lost(&port, &SerialPort::linkFailed);
    QVERIFY(m_fake.ok(QStringLiteral("DropLink"), {Scanner}));
    // True when linkFailed came within 5 s.
    QVERIFY(lost.wait(5000));
    QVERIFY(port.linkLost());
    QVERIFY(!port.isOpen());
    // As on a tty, the port lets go of everything: another program may take the number and the profile now.
    QTRY_COMPARE(m_fake.registrations(), QStringList());
    ComLock lock;
    QCOMPARE(lock.acquire(4), ComLock::Result::Taken);
}

void TestBluetoothPort::writeAfterTheScannerLeftIsNoCrash()
{
    SerialPort port;
    QVERIFY(openScannerPort(port));
    // The test takes the scanner's end only to shut and close it, cutting the link under an open
    // port.
    const int scanner = m_fake.takeScannerEnd(Scanner);
    QVERIFY(scanner >= 0);
    // The fake may still hold a copy of the descriptor for a moment: shut the socket itself.
    ::shutdown(scanner, SHUT_RDWR);
    ::close(scanner);
    // Sent before the event loop has noticed the hang-up: the socket refuses the bytes, which must be a lost link
    // and not SIGPIPE ending the program.
    port.sendBytes("\xba\x05\x39");
    // The first send's result is not checked, because it may still be taken in before the hang-up
    // shows; this second, large one must fail and report a lost link.
    QVERIFY(!port.sendBytes(QByteArray(70000, 'x')));
    QVERIFY(port.linkLost());
}

void TestBluetoothPort::closingGivesTheClaimBack()
{
    SerialPort port;
    QVERIFY(openScannerPort(port));
    const int scanner = m_fake.takeScannerEnd(Scanner);
    // Exactly one profile registration while the port is open.
    QCOMPARE(m_fake.registrations().size(), 1);
    port.closePort();
    // The scanner sees the end of the link, bluetoothd the end of the registration.
    char c = 0;
    // read giving 0 is the end of the stream on the scanner's side: the port closed its end.
    QCOMPARE(::read(scanner, &c, 1), 0);
    ::close(scanner);
    QTRY_COMPARE(m_fake.registrations(), QStringList());
    // Opening again proves that the COM number and the profile were both given back.
    QVERIFY(port.openPort());
}

void TestBluetoothPort::secondPortOnTheNumberIsBusyWithPid()
{
    SerialPort first;
    QVERIFY(openScannerPort(first));
    SerialPort second;
    second.setPortNumber(4);
    QVERIFY(!second.openPort());
    QCOMPARE(second.openError(), SerialPort::OpenError::Busy);
    // Both ports belong to this process, so the holder the second one reports is the test's own
    // pid.
    QCOMPARE(second.lockHolder(), static_cast<qint64>(::getpid()));
    const QString detail = PortMessages::openFailure(second);
    // By the COM number and the program the user knows, not the scanner's address.
    QCOMPARE(detail, QStringLiteral("COM4 is busy with %1 (process %2). Close %1 and try again.")
                         .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                         .arg(::getpid()));
    // The refusal left the first one's link alone.
    QVERIFY(first.isOpen());
    QCOMPARE(m_fake.registrations().size(), 1);
}

void TestBluetoothPort::claimIsKeptForAnotherTry()
{
    // Split open: claimPort takes the COM number and the profile, and connectLink asks for the
    // link; with keepClaimOnLinkLoss a failed or lost link leaves the claim standing.
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Scanner, Alias));
    // The fake answers the scanner's connect requests as out of reach until this is set back.
    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, true}));
    SerialPort port;
    port.setPortNumber(4);
    port.setKeepClaimOnLinkLoss(true);
    QVERIFY(port.claimPort());
    QVERIFY(!port.connectLink());
    QCOMPARE(port.openError(), SerialPort::OpenError::OutOfReach);
    // Still ours while the scanner is away.
    ComLock other;
    // Another lock object in the same process is refused, showing that the COM lock is still held.
    QCOMPARE(other.acquire(4), ComLock::Result::HeldByOther);
    QCOMPARE(m_fake.registrations().size(), 1);

    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {Scanner, false}));
    QVERIFY(port.connectLink());
    // Spied after the link is up and before the drop, so only this loss is counted.
    QSignalSpy lost(&port, &SerialPort::linkFailed);
    QVERIFY(m_fake.ok(QStringLiteral("DropLink"), {Scanner}));
    QVERIFY(lost.wait(5000));
    // Lost again: the claim stays, only the link is asked for anew.
    QCOMPARE(m_fake.registrations().size(), 1);
    // The link comes again without a new claimPort.
    QVERIFY(port.connectLink());
}

void TestBluetoothPort::alreadyConnectedIsGivenUpOnce_data()
{
    QTest::addColumn<bool>("stale"); // a link bluetoothd did not see go, which DisconnectProfile for SPP ends
    QTest::addColumn<uint>("times"); // or: ConnectProfile answers AlreadyConnected this often whatever is done
    QTest::addColumn<bool>("linked");
    QTest::addColumn<uint>("disconnectMs"); // how long bluetoothd takes to let go of the link
    // times is 0 in both stale rows: the stale link itself makes the first ConnectProfile answer
    // AlreadyConnected, and DisconnectProfile ends it.
    QTest::addRow("a stale link: given up, then connected") << true << 0u << true << 0u;
    // The link is asked for again only once bluetoothd answered that it let go, not while it still disconnects.
    QTest::addRow("a stale link let go of slowly") << true << 0u << true << 500u;
    // Not a loop of DisconnectProfile and ConnectProfile: one of each, then the caller decides.
    QTest::addRow("still connected after giving it up") << false << 2u << false << 0u;
}

void TestBluetoothPort::alreadyConnectedIsGivenUpOnce()
{
    QFETCH(bool, stale);
    QFETCH(uint, times);
    QFETCH(bool, linked);
    QFETCH(uint, disconnectMs);
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Scanner, Alias));
    // disconnectMs is how long the fake waits before answering DisconnectProfile; 0 answers at
    // once.
    QVERIFY(m_fake.ok(QStringLiteral("SetDisconnectDelay"), {Scanner, disconnectMs}));
    if (stale)
        QVERIFY(m_fake.ok(QStringLiteral("SetStaleLink"), {Scanner}));
    else
        QVERIFY(m_fake.ok(
            QStringLiteral("SetConnectErrorFor"),
            {Scanner, QStringLiteral("org.bluez.Error.AlreadyConnected"), QStringLiteral("Already Connected"), times}));
    SerialPort port;
    port.setPortNumber(4);
    QCOMPARE(port.openPort(), linked);
    if (!linked)
        QCOMPARE(port.openError(), SerialPort::OpenError::ConnectionBusy);
    QStringList calls = m_fake.deviceCalls(Scanner);
    // Only calls ending in "Profile" are kept, so other device calls do not matter; every row
    // expects one DisconnectProfile between two ConnectProfile calls.
    calls.removeIf([](const QString &call) { return !call.endsWith(QLatin1String("Profile")); });
    QCOMPARE(calls, (QStringList{QStringLiteral("ConnectProfile"), QStringLiteral("DisconnectProfile"),
                                 QStringLiteral("ConnectProfile")}));
}

void TestBluetoothPort::lateLinkIsKeptOnlyWhileWanted_data()
{
    QTest::addColumn<bool>("stillWanted"); // the port keeps its claim after the wait was given up
    QTest::addRow("claim kept: the late link is the next one") << true;
    QTest::addRow("port closed: the late link is refused and let go of") << false;
}

void TestBluetoothPort::lateLinkIsKeptOnlyWhileWanted()
{
    QFETCH(bool, stillWanted);
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(Scanner, Alias));
    // bluetoothd hands the link over only after the program gave up waiting (Esc, a time-out of its own).
    QVERIFY(m_fake.ok(QStringLiteral("SetConnectDelay"), {Scanner, 1500u}));
    SerialPort port;
    port.setPortNumber(4);
    port.setKeepClaimOnLinkLoss(true);
    QVERIFY(port.claimPort());
    // Given up once bluetoothd has the request, as Esc would.
    StopFlag stop;
    QTimer asked;
    // Every 20 ms the timer checks whether the fake has recorded a connect attempt and only then
    // raises stop, so the stop lands while bluetoothd still holds the request.
    connect(&asked, &QTimer::timeout, &stop, [&] {
        if (!m_fake.connectAttempts(Scanner).isEmpty())
            stop.raise();
    });
    asked.start(20);
    // Given the stop flag, connectLink returns false with Stopped before the delayed link is
    // handed over.
    QVERIFY(!port.connectLink(&stop));
    asked.stop();
    QCOMPARE(port.openError(), SerialPort::OpenError::Stopped);
    if (!stillWanted)
        port.closePort();
    // The late hand-over: taken or refused, as the fake records it.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake.connectAttempts(Scanner).value(0).ended >= 0, 10000);
    if (stillWanted) {
        // The port kept its claim, so the late link was taken.
        QCOMPARE(m_fake.connectAttempts(Scanner).first().outcome, QStringLiteral("connected"));
        // Taken at once, without asking bluetoothd again.
        QVERIFY(port.connectLink());
        // Still one attempt: the kept link was used without a second ConnectProfile.
        QCOMPARE(m_fake.connectAttempts(Scanner).size(), 1);
        const int scanner = m_fake.takeScannerEnd(Scanner);
        QVERIFY(scanner >= 0);
        QVERIFY(port.sendBytes("late"));
        QCOMPARE(readFrom(scanner, 4), QByteArray("late"));
        ::close(scanner);
    } else {
        // Nobody reads it: bluetoothd must not be left holding it (the profile went with the port, or the link was
        // refused and let go of).
        QVERIFY(m_fake.connectAttempts(Scanner).first().outcome != QLatin1String("connected"));
        // -1: the fake has no scanner end to hand out, so no link was left open.
        QCOMPARE(m_fake.takeScannerEnd(Scanner), -1);
    }
}

// A core application without a GUI, whose event loop the waits, signal spies and QTRY checks need.
QTEST_GUILESS_MAIN(TestBluetoothPort)
#include "tst_bluetoothport.moc"
