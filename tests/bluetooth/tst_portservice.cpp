// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "downloadconfig.h"
#include "fakebluez.h"
#include "portmessages.h"
#include "portserviceprotocol.h"
#include "scannersimulator.h"
#include "serialport.h"
#include "sessionbus.h"
#include "testfiles.h"
#include "waits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

const QString ScannerA = QStringLiteral("00:11:22:33:44:55");
const QString ScannerB = QStringLiteral("00:11:22:33:44:66");
const QString ScannerC = QStringLiteral("00:11:22:33:44:77");
const QString ServiceName = PortServiceProtocol::ServiceName;

QByteArray readFrom(int fd, int count)
{
    QByteArray got;
    while (got.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 5000) <= 0)
            break;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, std::min<std::size_t>(sizeof buffer, count - got.size()));
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

qint64 servicePid()
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(ServiceName);
    return pid.isValid() ? pid.value() : 0;
}

// A call to the port service without waiting for its answer, as a careless or hurried client sends it.
QDBusPendingCall callService(const QDBusConnection &bus, const QString &method, const QVariantList &args)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(ServiceName, PortServiceProtocol::ObjectPath, ServiceName, method);
    message.setArguments(args);
    return bus.asyncCall(message, 20000);
}

QVariantMap answerOf(QDBusPendingCall call)
{
    call.waitForFinished();
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {{QStringLiteral("error"), reply.errorName()}};
    // Release answers nothing.
    return reply.arguments().isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(reply.arguments().first());
}

// The COM numbers the service holds.
QList<uint> heldPorts()
{
    QDBusPendingCall call = callService(QDBusConnection::sessionBus(), QStringLiteral("Holders"), {});
    call.waitForFinished();
    QList<uint> ports;
    for (const QString &line : call.reply().arguments().value(0).toStringList())
        ports << line.section(u'\t', 0, 0).toUInt();
    return ports;
}

QStringList profileCalls(FakeBluez &fake, const QString &address)
{
    QStringList calls = fake.deviceCalls(address);
    calls.removeIf([](const QString &call) { return !call.endsWith(QLatin1String("Profile")); });
    return calls;
}

} // namespace

// The session's port service, which the programs start from their own folder here (the test bus knows no service
// files): several programs and scanners at once through bluetoothd's one SPP registration, a COM number held by one
// program at a time, and everything freed when a holder or the service itself goes.
class TestPortService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void severalScannersThroughOneRegistration();
    void heldNumberIsBusyNamingTheHolder();
    void holderKilledFreesNumberAndLink();
    void serviceEndedMidLinkLeavesTheLinkWhole();
    void twoDravonsDownloadTwoScannersAtOnce();
    void serviceKilledMidDownloadLosesNothing();
    void callsOutOfOrderNeverHurtTheService_data();
    void callsOutOfOrderNeverHurtTheService();
    void claimOfACallerGoneIsDropped();
    void escDuringClaimFreesNumberAndRegistration();
    void sameScannerUnderTwoNumbersRefused();
    void onlyComNumbersAreClaimed_data();
    void onlyComNumbersAreClaimed();
    void jobWithoutSessionBusSharesTheService();

private:
    // asJob: started as cron or ssh start a program, without DBUS_SESSION_BUS_ADDRESS but with the user's bus at
    // $XDG_RUNTIME_DIR/bus (the test's session bus).
    QProcess *startDravon(const QString &comPort, QTemporaryDir &work, const QString &portsDir = {},
                          bool asJob = false);
    QTemporaryDir m_home;
    SessionBus m_session;
    FakeBluez m_fake;
    QList<QProcess *> m_processes;
};

void TestPortService::initTestCase()
{
    QString why;
    QVERIFY2(FakeBluez::useBus(&why), qPrintable(why));
    QVERIFY2(m_session.start(&why), qPrintable(why));
    QVERIFY(m_home.isValid());
    // COM8 is scanner A a second time, as a second line for it would make it.
    QVERIFY(FakeBluez::useHome(m_home, "COM5 = 00:11:22:33:44:55\nCOM6 = 00:11:22:33:44:66\nCOM7 = 00:11:22:33:44:77\n"
                                       "COM8 = 00:11:22:33:44:55\n"));
}

void TestPortService::init()
{
    QString why;
    QVERIFY2(m_fake.start(&why), qPrintable(why));
    QVERIFY(m_fake.addAdapter());
    QVERIFY(m_fake.addScanner(ScannerA, QStringLiteral("Wand A")));
    QVERIFY(m_fake.addScanner(ScannerB, QStringLiteral("Wand B")));
    QVERIFY(m_fake.addScanner(ScannerC, QStringLiteral("Wand C")));
}

void TestPortService::cleanup()
{
    for (QProcess *process : std::as_const(m_processes)) {
        process->kill();
        process->waitForFinished(5000);
        delete process;
    }
    m_processes.clear();
    // Each test starts from no service: the next claim starts one anew.
    if (const qint64 pid = servicePid())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(ServiceName), 5000);
    m_fake.stop();
}

QProcess *TestPortService::startDravon(const QString &comPort, QTemporaryDir &work, const QString &portsDir, bool asJob)
{
    DownloadConfig config = DownloadConfig::wizardDefaults();
    config.ComPort = comPort.toLatin1();
    config.UseQuantity = "1";
    if (!writeConfigFile(work.filePath(QStringLiteral("kovwiz.cfg")), config))
        return nullptr;
    auto *dravon = new QProcess;
    m_processes << dravon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!portsDir.isEmpty())
        env.insert(QStringLiteral("SPP_PORTS_DIR"), portsDir);
    env.insert(QStringLiteral("SPP_LOCK_DIR"), m_home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), work.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (asJob) {
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_session.folder());
    }
    dravon->setProcessEnvironment(env);
    dravon->setWorkingDirectory(work.path());
    dravon->setProcessChannelMode(QProcess::MergedChannels);
    dravon->start(QStringLiteral(DRAVON_PATH), {});
    return dravon->waitForStarted(10000) ? dravon : nullptr;
}

void TestPortService::severalScannersThroughOneRegistration()
{
    SerialPort a, b;
    a.setPortNumber(5);
    b.setPortNumber(6);
    QVERIFY2(a.openPort(), qPrintable(a.errorText()));
    QVERIFY2(b.openPort(), qPrintable(b.errorText()));
    // One registration, held by the service, carries both links.
    QCOMPARE(m_fake.registrations().size(), 1);
    QVERIFY(servicePid() > 0);
    QVERIFY(!m_fake.registrations().first().contains(QDBusConnection::systemBus().baseService()));
    const int endA = m_fake.takeScannerEnd(ScannerA);
    const int endB = m_fake.takeScannerEnd(ScannerB);
    QVERIFY(endA >= 0 && endB >= 0);
    QVERIFY(a.sendBytes("to A"));
    QVERIFY(b.sendBytes("to B"));
    QCOMPARE(readFrom(endA, 4), QByteArray("to A"));
    QCOMPARE(readFrom(endB, 4), QByteArray("to B"));
    ::close(endA);
    ::close(endB);
}

void TestPortService::heldNumberIsBusyNamingTheHolder()
{
    // Dravon waits for scanner A, which is out of reach: it holds COM5 all the while.
    QVERIFY(m_fake.ok(QStringLiteral("SetOutOfReach"), {ScannerA, true}));
    QTemporaryDir work;
    QProcess *dravon = startDravon(QStringLiteral("Com-5"), work);
    QVERIFY(dravon);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fake.connectAttempts(ScannerA).isEmpty(), 40000);

    SerialPort second;
    second.setPortNumber(5);
    QVERIFY(!second.openPort());
    QCOMPARE(second.openError(), SerialPort::OpenError::Busy);
    QCOMPARE(second.bluetoothFacts().holderPid, dravon->processId());
    QCOMPARE(second.bluetoothFacts().holderProgram, QStringLiteral("Dravon"));
    QCOMPARE(second.lockHolder(), dravon->processId());
    // COM6 is another scanner: free.
    SerialPort other;
    other.setPortNumber(6);
    QVERIFY2(other.openPort(), qPrintable(other.errorText()));
}

void TestPortService::holderKilledFreesNumberAndLink()
{
    // zorvalinex-ports test holds COM5 and its link while it waits for the scanner's answer, which never comes.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral(PORTS_PATH), {QStringLiteral("test"), QStringLiteral("5")});
    QVERIFY(holder.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_fake.connectAttempts(ScannerA).value(0).outcome == QLatin1String("connected"), 40000);
    QVERIFY(!profileCalls(m_fake, ScannerA).contains(QStringLiteral("DisconnectProfile")));
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));

    // Free within a second, and bluetoothd was asked to let go of the link.
    SerialPort next;
    next.setPortNumber(5);
    next.setKeepClaimOnLinkLoss(true);
    QTRY_VERIFY_WITH_TIMEOUT(next.claimPort(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(profileCalls(m_fake, ScannerA).contains(QStringLiteral("DisconnectProfile")), 5000);
}

void TestPortService::serviceEndedMidLinkLeavesTheLinkWhole()
{
    SerialPort port;
    port.setPortNumber(5);
    QVERIFY2(port.openPort(), qPrintable(port.errorText()));
    const int end = m_fake.takeScannerEnd(ScannerA);
    QVERIFY(end >= 0);
    const qint64 first = servicePid();
    QVERIFY(first > 0);
    ::kill(static_cast<pid_t>(first), SIGKILL);
    // The socket is ours: the link carries on whole.
    QVERIFY(port.sendBytes("after"));
    QCOMPARE(readFrom(end, 5), QByteArray("after"));
    QVERIFY(port.isOpen());
    // Its COM number's lock went with the service: it is claimed again at once from a new one, so that a second
    // program is still told the number is busy. (The new service may take many seconds to start under the sanitizers
    // on a loaded machine: once 20.2 s, beside the fuzzers' build.)
    QTRY_VERIFY_WITH_TIMEOUT(servicePid() > 0 && servicePid() != first, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(heldPorts().contains(5), 60000);
    {
        // Another program: a connection of its own on the bus.
        QDBusConnection other = QDBusConnection::connectToBus(m_session.address(), QStringLiteral("other"));
        QDBusMessage claim = QDBusMessage::createMethodCall(ServiceName, PortServiceProtocol::ObjectPath, ServiceName,
                                                            QStringLiteral("Claim"));
        claim << 5u << ScannerA;
        const QDBusMessage reply = other.call(claim, QDBus::Block, 20000);
        QCOMPARE(qdbus_cast<QVariantMap>(reply.arguments().value(0)).value(QStringLiteral("failure")).toString(),
                 QStringLiteral("Busy"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    ::close(end);
    port.closePort();
    // Given back with the port.
    QTRY_VERIFY_WITH_TIMEOUT(heldPorts().isEmpty(), 20000);
    SerialPort again;
    again.setPortNumber(6);
    QVERIFY2(again.openPort(), qPrintable(again.errorText()));
    QVERIFY(servicePid() > 0 && servicePid() != first);
}

void TestPortService::twoDravonsDownloadTwoScannersAtOnce()
{
    const QStringList records{QStringLiteral("--record"),     QStringLiteral("12345;3"),
                              QStringLiteral("--record"),     QStringLiteral("67890;1"),
                              QStringLiteral("--count-text"), QStringLiteral("Stored recs:  2 ")};
    // The same scanner content over a tty, for the bytes the file must hold.
    ScannerSimulator tty;
    QVERIFY(tty.start(records));
    QTemporaryDir reference;
    QProcess *byTty = startDravon(QStringLiteral("Com-1"), reference, tty.portsDir());
    QVERIFY(byTty);
    QVERIFY(byTty->waitForFinished(60000));
    QCOMPARE(byTty->exitCode(), 0);
    const QByteArray expected = TestFiles::read(reference.filePath(QStringLiteral("OUTPUT.TXT")));
    QVERIFY(!expected.isEmpty());

    ScannerSimulator simA, simB;
    QVERIFY(simA.start(records, 2));
    QVERIFY(simB.start(records, 3));
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {ScannerA, simA.devicePath()}));
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {ScannerB, simB.devicePath()}));
    QTemporaryDir workA, workB;
    QProcess *dravonA = startDravon(QStringLiteral("Com-5"), workA);
    QProcess *dravonB = startDravon(QStringLiteral("Com-6"), workB);
    QVERIFY(dravonA && dravonB);
    // Meanwhile a third program talks to a third scanner, as TK4-MX would.
    SerialPort manager;
    manager.setPortNumber(7);
    QVERIFY2(manager.openPort(), qPrintable(manager.errorText()));
    const int endC = m_fake.takeScannerEnd(ScannerC);
    QVERIFY(endC >= 0);
    QVERIFY(manager.sendBytes("version?"));
    QCOMPARE(readFrom(endC, 8), QByteArray("version?"));
    ::close(endC);
    manager.closePort();
    QVERIFY(dravonA->waitForFinished(60000));
    QVERIFY(dravonB->waitForFinished(60000));
    QCOMPARE(dravonA->exitCode(), 0);
    QCOMPARE(dravonB->exitCode(), 0);
    QCOMPARE(TestFiles::read(workA.filePath(QStringLiteral("OUTPUT.TXT"))), expected);
    QCOMPARE(TestFiles::read(workB.filePath(QStringLiteral("OUTPUT.TXT"))), expected);
    QCOMPARE(m_fake.connectAttempts(ScannerA).last().outcome, QStringLiteral("connected"));
    QCOMPARE(m_fake.connectAttempts(ScannerB).last().outcome, QStringLiteral("connected"));
    // Once both let go, the service gives the profile back, for whichever program needs it next.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.registrations().size(), 0, 5000);
}

void TestPortService::serviceKilledMidDownloadLosesNothing()
{
    // A slow stream, so that the service is killed in the middle of it.
    ScannerSimulator sim;
    QVERIFY(sim.start({QStringLiteral("--generate"), QStringLiteral("300"), QStringLiteral("--chunk"),
                       QStringLiteral("40"), QStringLiteral("--chunk-gap"), QStringLiteral("20")},
                      2));
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {ScannerA, sim.devicePath()}));
    QTemporaryDir work;
    QProcess *dravon = startDravon(QStringLiteral("Com-5"), work);
    QVERIFY(dravon);
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 16"), 30000));
    const qint64 first = servicePid();
    QVERIFY(first > 0);
    ::kill(static_cast<pid_t>(first), SIGKILL);
    QVERIFY(dravon->waitForFinished(60000));
    // The socket was Dravon's own: the download went on whole. Had the link gone, the run would end as a lost link
    // (4) with the scanner's memory kept; never a half record and "done".
    const QByteArray output = TestFiles::read(work.filePath(QStringLiteral("OUTPUT.TXT")));
    QVERIFY2(dravon->exitCode() == 0 || dravon->exitCode() == 4, dravon->readAll().constData());
    if (dravon->exitCode() == 0) {
        QVERIFY2(output.count("\r\n") >= 300, output.right(200).constData());
        QVERIFY(output.endsWith("\r\n"));
    } else {
        QVERIFY(!sim.loggedFrames().contains(QStringLiteral("BA 05 18")));
    }
    // The next run starts a new service.
    SerialPort next;
    next.setPortNumber(6);
    QVERIFY2(next.openPort(), qPrintable(next.errorText()));
    QVERIFY(servicePid() > 0 && servicePid() != first);
}

void TestPortService::callsOutOfOrderNeverHurtTheService_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addRow("Claim and Connect at once") << QStringList{QStringLiteral("Claim"), QStringLiteral("Connect")};
    QTest::addRow("two Connects at once")
        << QStringList{QStringLiteral("Claim!"), QStringLiteral("Connect"), QStringLiteral("Connect")};
    QTest::addRow("Claim twice, then Connect")
        << QStringList{QStringLiteral("Claim"), QStringLiteral("Claim"), QStringLiteral("Connect")};
    QTest::addRow("Connect, Release, Connect") << QStringList{QStringLiteral("Claim!"), QStringLiteral("Connect"),
                                                              QStringLiteral("Release"), QStringLiteral("Connect")};
}

void TestPortService::callsOutOfOrderNeverHurtTheService()
{
    QFETCH(QStringList, calls);
    // Scanner A answers slowly, so that the calls meet inside the service; another program holds COM6 meanwhile.
    QVERIFY(m_fake.ok(QStringLiteral("SetConnectDelay"), {ScannerA, 300u}));
    SerialPort other;
    other.setPortNumber(6);
    QVERIFY2(other.openPort(), qPrintable(other.errorText()));
    const qint64 service = servicePid();
    QVERIFY(service > 0);

    QList<QDBusPendingCall> sent;
    for (const QString &call : std::as_const(calls)) {
        // "Claim!" is a Claim whose answer is waited for before the next call goes.
        const QString method = QString(call).remove(u'!');
        const QVariantList args = method == QLatin1String("Claim") ? QVariantList{5u, ScannerA} : QVariantList{5u};
        sent << callService(QDBusConnection::sessionBus(), method, args);
        if (call.endsWith(u'!'))
            QCOMPARE(answerOf(sent.last()).value(QStringLiteral("failure")).toString(), QStringLiteral("None"));
    }
    for (const QDBusPendingCall &call : std::as_const(sent))
        QVERIFY(!answerOf(call).contains(QStringLiteral("error")));
    // The same service, still answering, and the other program's port untouched.
    QCOMPARE(servicePid(), service);
    QVERIFY(heldPorts().contains(6));
    const int endB = m_fake.takeScannerEnd(ScannerB);
    QVERIFY(endB >= 0);
    QVERIFY(other.sendBytes("still"));
    QCOMPARE(readFrom(endB, 5), QByteArray("still"));
    ::close(endB);
    callService(QDBusConnection::sessionBus(), QStringLiteral("Release"), {5u}).waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!heldPorts().contains(5), 20000);
}

void TestPortService::claimOfACallerGoneIsDropped()
{
    SerialPort other;
    other.setPortNumber(6);
    QVERIFY2(other.openPort(), qPrintable(other.errorText()));
    // A program that sends its Claim and is gone before the service reads it.
    {
        QDBusConnection gone = QDBusConnection::connectToBus(m_session.address(), QStringLiteral("gone"));
        QVERIFY(gone.isConnected());
        QDBusMessage claim = QDBusMessage::createMethodCall(ServiceName, PortServiceProtocol::ObjectPath, ServiceName,
                                                            QStringLiteral("Claim"));
        claim << 5u << ScannerA;
        QVERIFY(gone.send(claim));
        QDBusConnection::disconnectFromBus(QStringLiteral("gone"));
    }
    // Its number is free again, and nothing of it stays.
    QTRY_VERIFY_WITH_TIMEOUT(!heldPorts().contains(5), 20000);
    SerialPort next;
    next.setPortNumber(5);
    QTRY_VERIFY_WITH_TIMEOUT(next.claimPort(), 20000);
}

void TestPortService::escDuringClaimFreesNumberAndRegistration()
{
    // bluetoothd answers RegisterProfile late; the program gives up (Esc) while it waits.
    QVERIFY(m_fake.ok(QStringLiteral("SetRegisterDelay"), {500u}));
    StopFlag stop;
    QTimer asked;
    connect(&asked, &QTimer::timeout, &stop, [&] {
        const QDBusMessage requests = m_fake.call(QStringLiteral("RegisterRequests"), {});
        if (requests.arguments().value(0).toUInt() > 0)
            stop.raise();
    });
    asked.start(10);
    SerialPort port;
    port.setPortNumber(5);
    QVERIFY(!port.claimPort(&stop));
    asked.stop();
    QCOMPARE(port.openError(), SerialPort::OpenError::Stopped);
    port.closePort();
    // Within a second: the number is free, and the registration that came too late was given back.
    QTRY_VERIFY_WITH_TIMEOUT(heldPorts().isEmpty(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.registrations().size(), 0, 1000);
    QVERIFY(m_fake.ok(QStringLiteral("SetRegisterDelay"), {0u}));
    SerialPort next;
    next.setPortNumber(5);
    QVERIFY2(next.claimPort(), qPrintable(next.errorText()));
}

void TestPortService::sameScannerUnderTwoNumbersRefused()
{
    SerialPort first;
    first.setPortNumber(5);
    QVERIFY2(first.openPort(), qPrintable(first.errorText()));
    // COM8 is the same scanner: refused, naming the number that has it, and COM5's link is untouched.
    SerialPort second;
    second.setPortNumber(8);
    QVERIFY(!second.openPort());
    QCOMPARE(second.openError(), SerialPort::OpenError::ScannerTaken);
    const QString message = PortMessages::openFailure(second);
    QVERIFY2(message.contains(
                 QStringLiteral("that scanner is COM5 already, held by tst_portservice (process %1)").arg(::getpid())),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("A scanner has one COM number")), qPrintable(message));
    const int end = m_fake.takeScannerEnd(ScannerA);
    QVERIFY(end >= 0);
    QVERIFY(first.sendBytes("mine"));
    QCOMPARE(readFrom(end, 4), QByteArray("mine"));
    ::close(end);
}

void TestPortService::onlyComNumbersAreClaimed_data()
{
    QTest::addColumn<uint>("port");
    QTest::addColumn<bool>("claimed");
    QTest::addRow("0") << 0u << false;
    QTest::addRow("1") << 1u << true;
    QTest::addRow("255") << 255u << true;
    QTest::addRow("256") << 256u << false;
    QTest::addRow("4294967295, once a lock file COM-1.lock") << 4294967295u << false;
}

void TestPortService::onlyComNumbersAreClaimed()
{
    QFETCH(uint, port);
    QFETCH(bool, claimed);
    SerialPort starter;
    starter.setPortNumber(6);
    QVERIFY2(starter.claimPort(), qPrintable(starter.errorText()));
    const QVariantMap answer =
        answerOf(callService(QDBusConnection::sessionBus(), QStringLiteral("Claim"), {port, ScannerC}));
    QCOMPARE(answer.value(QStringLiteral("failure")).toString() == QLatin1String("None"), claimed);
    if (!claimed)
        QVERIFY2(answer.value(QStringLiteral("text")).toString().contains(QStringLiteral("run from 1 to 255")),
                 qPrintable(answer.value(QStringLiteral("text")).toString()));
    callService(QDBusConnection::sessionBus(), QStringLiteral("Release"), {port}).waitForFinished();
    const QStringList locks = QDir(m_home.filePath(QStringLiteral("runtime/zorvalinex"))).entryList(QDir::Files);
    QVERIFY2(locks.filter(QStringLiteral("-")).isEmpty(), qPrintable(locks.join(u' ')));
}

void TestPortService::jobWithoutSessionBusSharesTheService()
{
    // A desktop program holds COM6 through the service, which holds bluetoothd's one SPP registration.
    SerialPort desktop;
    desktop.setPortNumber(6);
    QVERIFY2(desktop.openPort(), qPrintable(desktop.errorText()));
    // A cron job: no DBUS_SESSION_BUS_ADDRESS, but the user's bus at $XDG_RUNTIME_DIR/bus. Without the service it
    // would have to register the profile itself, which bluetoothd refuses while the service holds it.
    const QStringList records{QStringLiteral("--record"), QStringLiteral("12345;3"), QStringLiteral("--count-text"),
                              QStringLiteral("Stored recs:  1 ")};
    ScannerSimulator sim;
    QVERIFY(sim.start(records, 2));
    QVERIFY(m_fake.ok(QStringLiteral("SetScannerTty"), {ScannerA, sim.devicePath()}));
    QTemporaryDir work;
    QProcess *job = startDravon(QStringLiteral("Com-5"), work, {}, true);
    QVERIFY(job);
    QVERIFY(job->waitForFinished(60000));
    QVERIFY2(job->exitCode() == 0, job->readAll().constData());
    QVERIFY(TestFiles::read(work.filePath(QStringLiteral("OUTPUT.TXT"))).contains("12345"));
    QCOMPARE(m_fake.registrations().size(), 1);
    QVERIFY(desktop.isOpen());
}

QTEST_GUILESS_MAIN(TestPortService)
#include "tst_portservice.moc"
