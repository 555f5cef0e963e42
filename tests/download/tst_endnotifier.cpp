// SPDX-License-Identifier: GPL-3.0-or-later

#include "endnotifier.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// A message bus of the test's own, so that nothing reaches the user's session bus and its notification service.
class PrivateBus
{
public:
    // Starts nothing by itself; start() launches the daemon in the temporary directory.
    PrivateBus() = default;
    // Asks the daemon to end, kills it after 5 s of waiting, then waits once more for it to be
    // gone.
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // The bus's address, or an empty string with the reason in *why.
    QString start(QString *why)
    {
        // Looked up on PATH; without it the whole test stops in initTestCase with the reason.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            *why = QStringLiteral("dbus-daemon is missing: run scripts/install-deps.sh");
            return {};
        }
        // A configuration of our own: no service files, so nothing on this machine is started on the bus.
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return {};
        // A session bus on a Unix socket inside the temporary directory, with EXTERNAL
        // authentication and a policy that lets any connection send, receive and own any name, so
        // the fake service may own the notification name.
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><auth>EXTERNAL</auth><listen>unix:path=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_dir.filePath(QStringLiteral("bus")))
                         .toUtf8());
        config.close();
        // --nofork keeps the daemon the QProcess's own child, so the destructor's terminate
        // reaches it; --print-address=1 writes the address to standard output, where readLine
        // finds it.
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        // The address is printed once the bus listens.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        // The loop waits up to 10 s per read until a full line is there. A daemon that ended or
        // stayed silent leaves the line empty, and its standard error becomes the reason.
        const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
        if (address.isEmpty())
            *why =
                QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        return address;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

// One Notify call as received, its arguments kept in the order the method takes them.
struct NotifyCall
{
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// The desktop's notification service as the test plays it: records every Notify call.
class FakeNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // answers false plays a hung service: neither method ever replies.
    FakeNotifications(QStringList capabilities, bool answers)
        : m_capabilities(std::move(capabilities)), m_answers(answers)
    {}

    QList<NotifyCall> calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    // setDelayedReply(true) stops QtDBus sending the returned value; no reply follows later, so
    // the caller waits until its own time-out.
    QStringList GetCapabilities()
    {
        // A hung service: the caller hears nothing.
        if (!m_answers)
            setDelayedReply(true);
        return m_capabilities;
    }
    // Runs in the service thread while calls() is read from the test thread, hence the mutex. The
    // returned id is the number of calls so far, 1 for the first.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append({app, replaces, icon, summary, body, actions, hints, timeout});
        if (!m_answers)
            setDelayedReply(true);
        return static_cast<uint>(m_calls.size());
    }

private:
    const QStringList m_capabilities;
    const bool m_answers;
    mutable QMutex m_mutex;
    QList<NotifyCall> m_calls;
};

// The service in a thread of its own, as it is another process on a desktop: the notifier's calls block.
class ServiceOnBus
{
public:
    // Each instance gets its own connection name from the counter. The fake is moved to its own
    // thread, so its slots are served there while the notifier's calls block the test thread.
    // ready() holds only if both the object at the standard path and the well-known name were
    // registered.
    ServiceOnBus(const QString &address, const QStringList &capabilities, bool answers = true)
        : m_name(QStringLiteral("service%1").arg(++s_count)), m_fake(capabilities, answers)
    {
        m_fake.moveToThread(&m_thread);
        m_thread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_name);
        m_ready = bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_fake,
                                     QDBusConnection::ExportAllSlots) &&
                  bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // The thread is stopped in the body, so when the members go, m_fake, destroyed before
    // m_thread, is no longer in use.
    ~ServiceOnBus()
    {
        QDBusConnection(m_name).unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }
    ServiceOnBus(const ServiceOnBus &) = delete;
    ServiceOnBus &operator=(const ServiceOnBus &) = delete;

    bool ready() const { return m_ready; }
    QList<NotifyCall> calls() const { return m_fake.calls(); }

private:
    // Shared by all instances, giving names service1, service2 and so on, so no two services share
    // a connection name.
    static inline int s_count = 0;
    QString m_name;
    QThread m_thread;
    FakeNotifications m_fake;
    bool m_ready = false;
};

// Dravon's own connection to a bus, closed again after each case.
class Connection
{
public:
    // An address with nothing listening still leaves a named connection, one that reports itself
    // not connected; nothingSentWithoutServiceOrNotice counts on that.
    explicit Connection(const QString &address) : m_name(QStringLiteral("dravon%1").arg(++s_count))
    {
        QDBusConnection::connectToBus(address, m_name);
    }
    ~Connection() { QDBusConnection::disconnectFromBus(m_name); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QDBusConnection bus() const { return QDBusConnection(m_name); }

private:
    static inline int s_count = 0;
    QString m_name;
};

// Builds a notice with a fixed summary and the given body and urgency.
EndNotice notice(const QString &body, EndNotice::Urgency urgency = EndNotice::Urgency::Normal)
{
    return {QStringLiteral("Download done"), body, urgency};
}

} // namespace

// Lets EndNotice be a QTest data column.
Q_DECLARE_METATYPE(EndNotice)

// The notification at a run's end, posted to a notification service on a private bus.
class TestEndNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void postsOneNotification_data();
    void postsOneNotification();
    void nothingSentWithoutServiceOrNotice_data();
    void nothingSentWithoutServiceOrNotice();
    void hungServiceDoesNotHoldTheEnd();

private:
    // One daemon for the whole test object, started once in initTestCase and ended when the object
    // is destroyed.
    PrivateBus m_bus;
    QString m_address;
};

void TestEndNotifier::initTestCase()
{
    QString why;
    m_address = m_bus.start(&why);
    QVERIFY2(!m_address.isEmpty(), qPrintable(why));
}

// body holds the text as the service must receive it. The urgency is the spec's byte: 1 normal, 2
// critical.
void TestEndNotifier::postsOneNotification_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<EndNotice>("notice");
    QTest::addColumn<QString>("body"); // as the service receives it
    QTest::addColumn<uchar>("urgency");
    const QStringList plain{QStringLiteral("body")};
    const QStringList markup{QStringLiteral("body"), QStringLiteral("body-markup")};
    // Holds &, < and >, so escaping shows in the markup row and its absence in the plain one.
    const QString text = QStringLiteral("2 records written to /home/op/R&D/<new>.TXT.");
    QTest::addRow("a plain service gets the body as it is") << plain << notice(text) << text << uchar(1);
    QTest::addRow("a markup service gets & and < escaped, not taken for markup")
        << markup << notice(text) << QStringLiteral("2 records written to /home/op/R&amp;D/&lt;new&gt;.TXT.")
        << uchar(1);
    QTest::addRow("critical urgency goes as the byte services read")
        << plain << notice(QStringLiteral("kept"), EndNotice::Urgency::Critical) << QStringLiteral("kept") << uchar(2);
}

void TestEndNotifier::postsOneNotification()
{
    QFETCH(QStringList, capabilities);
    QFETCH(EndNotice, notice);
    QFETCH(QString, body);
    QFETCH(uchar, urgency);
    const ServiceOnBus service(m_address, capabilities);
    QVERIFY(service.ready());
    const Connection dravon(m_address);
    // post() returns true here only after the service has the call, so calls() below may be read
    // at once.
    QVERIFY(EndNotifier(dravon.bus()).post(notice));

    const QList<NotifyCall> calls = service.calls();
    QCOMPARE(calls.size(), 1);
    const NotifyCall &call = calls.first();
    QCOMPARE(call.app, QStringLiteral("Dravon"));
    // 0 asks for a new notification rather than replacing one; -1 below leaves the display time to
    // the service.
    QCOMPARE(call.replaces, 0u);
    QCOMPARE(call.icon, QStringLiteral("zorvalinex-dravon"));
    QCOMPARE(call.summary, notice.summary);
    QCOMPARE(call.body, body);
    QVERIFY(call.actions.isEmpty());
    QCOMPARE(call.timeout, -1);
    // Services ignore an urgency of any other type than a byte.
    const QVariant level = call.hints.value(QStringLiteral("urgency"));
    // The hint must be a uchar, not an int or a uint, or the service disregards it.
    QCOMPARE(level.metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(level.value<uchar>(), urgency);
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("dravon"));
}

void TestEndNotifier::nothingSentWithoutServiceOrNotice_data()
{
    QTest::addColumn<bool>("busThere");
    QTest::addColumn<bool>("serviceThere");
    QTest::addColumn<bool>("wanted");
    QTest::addRow("no session bus") << false << false << true;
    QTest::addRow("a bus without a notification service") << true << false << true;
    QTest::addRow("an end that needs no notice") << true << true << false;
}

// Three ways to send nothing: no listener at the address, a bus without the service, or a default
// EndNotice that wants no notice. post() must return false in each.
void TestEndNotifier::nothingSentWithoutServiceOrNotice()
{
    QFETCH(bool, busThere);
    QFETCH(bool, serviceThere);
    QFETCH(bool, wanted);
    QTemporaryDir nowhere;
    // A socket path in an empty temporary directory, where nothing listens.
    const QString address =
        busThere ? m_address : QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus"));
    // Built only when the row wants a service, so its destructor runs only then.
    std::optional<ServiceOnBus> service;
    if (serviceThere)
        QVERIFY(service.emplace(address, QStringList{QStringLiteral("body")}).ready());
    const Connection dravon(address);
    QCOMPARE(dravon.bus().isConnected(), busThere);
    QVERIFY(!EndNotifier(dravon.bus()).post(wanted ? notice(QStringLiteral("done")) : EndNotice()));
    if (service)
        QVERIFY(service->calls().isEmpty());
}

void TestEndNotifier::hungServiceDoesNotHoldTheEnd()
{
    // answers false: the service records the call but never replies.
    const ServiceOnBus service(m_address, {QStringLiteral("body")}, false);
    QVERIFY(service.ready());
    const Connection dravon(m_address);
    QElapsedTimer clock;
    clock.start();
    // The second argument is the notifier's budget in milliseconds; with no reply the post must
    // give up and return false.
    QVERIFY(!EndNotifier(dravon.bus(), 300).post(notice(QStringLiteral("done"))));
    // Not a speed check: a notifier that forgot its budget waits for the bus's own time-out of 25 s.
    QVERIFY2(clock.elapsed() < 20000, "the notifier waited beyond its budget");
}

// No widgets are built here, so QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestEndNotifier)
#include "tst_endnotifier.moc"
