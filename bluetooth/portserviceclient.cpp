// SPDX-License-Identifier: GPL-3.0-or-later

#include "portserviceclient.h"

#include "linkmessages.h"
#include "portserviceprotocol.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a service started by hand may take to come onto the bus.
constexpr int ServiceStartLimitMs = 2000;
// Claim reads bluetoothd's objects and registers; Connect waits for the scanner, as long as bluetoothd may. Each
// outlasts the service's own waits behind it, so that the service, not this limit, says why.
constexpr int ClaimCallTimeoutMs = 15000;
constexpr int ConnectCallTimeoutMs = Bluez::LinkWorstCaseMs + 5000;
static_assert(ClaimCallTimeoutMs > Bluez::QueryTimeoutMs + Bluez::RegisterTimeoutMs);

namespace P = PortServiceProtocol;
namespace Key = PortServiceProtocol::Key;

} // namespace

PortServiceClient::PortServiceClient(const QDBusConnection &session, QObject *parent)
    : BluetoothPort(parent), m_session(session),
      m_watcher(new QDBusServiceWatcher(P::ServiceName, session, QDBusServiceWatcher::WatchForOwnerChange, this))
{
    m_startLimit.setSingleShot(true);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                if (owner.isEmpty()) {
                    // The service ended: our holder went with it, and the COM number's lock too. A link already
                    // handed over still carries bytes, so the number is claimed again at once, from a new service,
                    // and stays guarded against a second program.
                    const bool held = std::exchange(m_claimed, false);
                    if (held && !m_pending)
                        QTimer::singleShot(0, this, [this] { claimAgain(); });
                    return;
                }
                if (m_whenBack)
                    std::exchange(m_whenBack, {})();
                if (m_whenStarted) {
                    m_startLimit.stop();
                    std::exchange(m_whenStarted, {})();
                }
            });
    connect(&m_startLimit, &QTimer::timeout, this, [this] {
        m_whenStarted = {};
        m_serviceMissing = true;
        fail(Bluez::Failure::Other, LinkMessages::NoPortService);
    });
    m_session.connect(P::ServiceName, P::ObjectPath, P::Interface, P::LinkEnded, this, SLOT(onLinkEnded(uint)));
}

PortServiceClient::~PortServiceClient()
{
    release();
}

void PortServiceClient::adoptUserBus()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return;
    // systemd's user manager (and dbus-user-session) keeps the user's one bus here, for every login and job alike:
    // a cron or ssh job then shares the desktop's port service instead of fighting it for bluetoothd's profile. Only
    // a socket of this user's own is taken.
    const QByteArray path = runtime + "/bus";
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
        return;
    // A D-Bus address escapes every byte outside its plain set.
    QByteArray escaped;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           QByteArrayView("-_/.\\*").contains(c);
        escaped += plain ? QByteArray(1, c)
                         : '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + escaped);
}

bool PortServiceClient::sessionBusAvailable()
{
    adoptUserBus();
    return QDBusConnection::sessionBus().isConnected();
}

QString PortServiceClient::serverProgram()
{
    const QDir own(QCoreApplication::applicationDirPath());
    for (const QString &candidate :
         {own.filePath(QStringLiteral("zorvalinex-ports")), own.filePath(QStringLiteral("../bin/zorvalinex-ports"))}) {
        const QFileInfo program(candidate);
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

void PortServiceClient::onLinkEnded(uint port)
{
    if (m_claimed && static_cast<int>(port) == m_portNumber)
        Q_EMIT linkEnded();
}

void PortServiceClient::ensureService(quint64 step, std::function<void()> then)
{
    QDBusConnectionInterface *daemon = m_session.interface();
    if (!daemon) {
        m_serviceMissing = true;
        fail(Bluez::Failure::Other, LinkMessages::NoPortService);
        return;
    }
    // Running, or the bus starts it on our first call (D-Bus activation).
    if (daemon->isServiceRegistered(P::ServiceName) ||
        daemon->activatableServiceNames().value().contains(P::ServiceName)) {
        then();
        return;
    }
    const QString program = serverProgram();
    QProcess server;
    server.setProgram(program);
    server.setArguments({QStringLiteral("--serve")});
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    if (program.isEmpty() || !server.startDetached()) {
        m_serviceMissing = true;
        fail(Bluez::Failure::Other, LinkMessages::NoPortService);
        return;
    }
    m_whenStarted = [this, step, then] {
        if (step == m_step)
            then();
    };
    m_startLimit.start(ServiceStartLimitMs);
}

void PortServiceClient::call(quint64 step, const QString &method, const QVariantList &args,
                             std::function<void(const QDBusMessage &)> then)
{
    QDBusMessage message = QDBusMessage::createMethodCall(P::ServiceName, P::ObjectPath, P::Interface, method);
    message.setArguments(args);
    const int limit = method == P::Connect ? ConnectCallTimeoutMs : ClaimCallTimeoutMs;
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(message, limit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, step, then] {
        watcher->deleteLater();
        if (step == m_step)
            then(watcher->reply());
    });
}

bool PortServiceClient::takeFacts(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
        // The service went away mid-call: passing, the next try starts it anew.
        m_claimed = false;
        fail(Bluez::Failure::NoLink, QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
        return false;
    }
    const QVariantMap answer = qdbus_cast<QVariantMap>(reply.arguments().first());
    const auto text = [&answer](const QString &key) { return answer.value(key).toString(); };
    if (!text(Key::Name).isEmpty())
        m_facts.name = text(Key::Name);
    if (!text(Key::Adapter).isEmpty())
        m_facts.adapter = text(Key::Adapter);
    m_facts.bluezError = text(Key::BluezError);
    m_facts.bluezMessage = text(Key::BluezMessage);
    m_facts.holderPid = answer.value(Key::HolderPid).toLongLong();
    m_facts.holderProgram = text(Key::HolderProgram);
    m_facts.holderPort = answer.value(Key::HolderPort).toInt();
    const Bluez::Failure failure = Bluez::failureFromName(text(Key::Failure));
    if (failure == Bluez::Failure::None)
        return true;
    fail(failure, text(Key::Text));
    return false;
}

void PortServiceClient::claim(int portNumber, const QString &address)
{
    release();
    begin();
    const quint64 step = ++m_step;
    m_portNumber = portNumber;
    m_address = address;
    m_facts = {};
    m_facts.portNumber = portNumber;
    m_facts.address = address;
    m_serviceMissing = false;
    sendClaim(step, true);
}

void PortServiceClient::sendClaim(quint64 step, bool mayRetry)
{
    ensureService(step, [this, step, mayRetry] {
        m_claimSent = true;
        call(step, P::Claim, {static_cast<uint>(m_portNumber), m_address},
             [this, step, mayRetry](const QDBusMessage &reply) {
                 if (reply.type() == QDBusMessage::ErrorMessage) {
                     // A service that was just ending gives its name up before it goes: asked once more, the bus
                     // starts a new one.
                     const bool timedOut = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                                           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
                     if (mayRetry && !timedOut) {
                         sendClaim(step, false);
                         return;
                     }
                     // No service after all (it could not start, or refuses to serve): link in this process.
                     m_serviceMissing = true;
                     fail(Bluez::Failure::Other, QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
                     return;
                 }
                 if (!takeFacts(reply))
                     return;
                 m_claimed = true;
                 succeed();
             });
    });
}

void PortServiceClient::claimAgain()
{
    if (m_claimed || m_pending || m_portNumber <= 0 || !m_session.isConnected())
        return;
    // Quietly: nothing waits for this claim, so it ends in no finished(). A claim, link or release of the caller's
    // meanwhile changes the step, and this one is let go.
    const quint64 step = m_step;
    const auto send = [this, step] {
        if (step != m_step || m_claimed || m_pending)
            return;
        m_claimSent = true;
        call(step, P::Claim, {static_cast<uint>(m_portNumber), m_address}, [this](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            const QVariantMap answer = qdbus_cast<QVariantMap>(reply.arguments().first());
            if (answer.value(Key::Failure).toString() == Bluez::failureName(Bluez::Failure::None))
                m_claimed = true;
        });
    };
    QDBusConnectionInterface *daemon = m_session.interface();
    if (!daemon)
        return;
    // The bus starts a new service on this very call; where it cannot, one is started from our folder first.
    if (daemon->isServiceRegistered(P::ServiceName) ||
        daemon->activatableServiceNames().value().contains(P::ServiceName)) {
        send();
        return;
    }
    const QString program = serverProgram();
    if (program.isEmpty() || !QProcess::startDetached(program, {QStringLiteral("--serve")}))
        return;
    m_whenBack = send;
}

void PortServiceClient::connectLink()
{
    begin();
    const quint64 step = ++m_step;
    if (m_portNumber <= 0) {
        fail(Bluez::Failure::Other, LinkMessages::PortNotClaimed);
        return;
    }
    if (m_claimed) {
        askForLink(step);
        return;
    }
    // The service ended since our claim: claim again, from a new one.
    ensureService(step, [this, step] {
        m_claimSent = true;
        call(step, P::Claim, {static_cast<uint>(m_portNumber), m_address}, [this, step](const QDBusMessage &reply) {
            if (!takeFacts(reply))
                return;
            m_claimed = true;
            askForLink(step);
        });
    });
}

void PortServiceClient::askForLink(quint64 step)
{
    call(step, P::Connect, {static_cast<uint>(m_portNumber)}, [this, step](const QDBusMessage &reply) {
        if (!takeFacts(reply))
            return;
        call(step, P::TakeLink, {static_cast<uint>(m_portNumber)}, [this](const QDBusMessage &link) {
            const auto fd = link.arguments().isEmpty()
                                ? QDBusUnixFileDescriptor()
                                : qvariant_cast<QDBusUnixFileDescriptor>(link.arguments().first());
            const int own = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
            if (own < 0) {
                fail(Bluez::Failure::NoLink, LinkMessages::NoLinkHandedOver);
                return;
            }
            succeed(own);
        });
    });
}

void PortServiceClient::cancel()
{
    if (!m_pending)
        return;
    ++m_step;
    m_startLimit.stop();
    m_whenStarted = {};
    fail(Bluez::Failure::Stopped, QStringLiteral("stopped"));
}

void PortServiceClient::release()
{
    cancel();
    ++m_step;
    m_whenBack = {};
    // Also for a Claim still unanswered (Esc meanwhile) or never answered: the service answers calls in order, so
    // this frees whatever that Claim took, or finds nothing to free.
    if ((m_claimed || m_claimSent) && m_session.isConnected()) {
        // No need to wait: the service frees the number, and asks bluetoothd to let go of the link.
        QDBusMessage message = QDBusMessage::createMethodCall(P::ServiceName, P::ObjectPath, P::Interface, P::Release);
        message << static_cast<uint>(m_portNumber);
        m_session.call(message, QDBus::NoBlock);
    }
    m_claimed = false;
    m_claimSent = false;
}
