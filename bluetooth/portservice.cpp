// SPDX-License-Identifier: GPL-3.0-or-later

#include "portservice.h"

#include "bluetoothlink.h"
#include "comlock.h"
#include "linkmessages.h"
#include "processname.h"
#include "sppregistration.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include <unistd.h>

namespace {

// About a minute with no holder, then the service ends; the next program starts it again.
constexpr int IdleLimitMs = 60000;

} // namespace

const QString PortService::ServiceName = QStringLiteral("org.zorvalinex.Ports1");
const QString PortService::ObjectPath = QStringLiteral("/org/zorvalinex/Ports1");

PortService::PortService(const QDBusConnection &session, SppRegistration &registration, QObject *parent)
    : QObject(parent), m_session(session), m_registration(registration),
      m_callers(new QDBusServiceWatcher(QString(), session, QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(m_callers, &QDBusServiceWatcher::serviceUnregistered, this, &PortService::onCallerGone);
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleLimitMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // A bus that went away takes every caller with it, without a word.
        if (m_holders.isEmpty() || !m_session.isConnected())
            Q_EMIT idle();
        else
            m_idle.start();
    });
}

PortService::~PortService()
{
    const QList<uint> ports = m_holders.keys();
    for (uint port : ports)
        dropHolder(port);
}

bool PortService::start(QString *why)
{
    if (!m_session.isConnected()) {
        *why = m_session.lastError().message();
        return false;
    }
    if (!m_session.registerObject(ObjectPath, this,
                                  QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)) {
        *why = LinkMessages::cannotExport(ObjectPath);
        return false;
    }
    if (!m_session.registerService(ServiceName)) {
        *why = m_session.lastError().message();
        m_session.unregisterObject(ObjectPath);
        return false;
    }
    restartIdle();
    return true;
}

void PortService::restartIdle()
{
    m_idle.start();
}

QVariantMap PortService::factsOf(const Holder &holder) const
{
    const BluetoothFacts &facts = holder.link->facts();
    return {{QStringLiteral("failure"), Bluez::failureName(holder.link->failure())},
            {QStringLiteral("text"), holder.link->errorText()},
            {QStringLiteral("name"), facts.name},
            {QStringLiteral("adapter"), facts.adapter},
            {QStringLiteral("bluezError"), facts.bluezError},
            {QStringLiteral("bluezMessage"), facts.bluezMessage},
            {QStringLiteral("holderPid"), facts.holderPid},
            {QStringLiteral("holderProgram"), facts.holderProgram}};
}

QVariantMap PortService::Claim(uint port, const QString &address)
{
    const QString caller = message().service();
    restartIdle();
    if (const auto it = m_holders.constFind(port); it != m_holders.cend()) {
        if (it->caller != caller) {
            return {{QStringLiteral("failure"), Bluez::failureName(Bluez::Failure::Busy)},
                    {QStringLiteral("text"), LinkMessages::heldByService(it->pid)},
                    {QStringLiteral("holderPid"), it->pid},
                    {QStringLiteral("holderProgram"), it->program}};
        }
        dropHolder(port);
    }
    Holder holder;
    holder.caller = caller;
    holder.address = address;
    if (QDBusConnectionInterface *daemon = m_session.interface()) {
        const QDBusReply<uint> pid = daemon->servicePid(caller);
        if (pid.isValid())
            holder.pid = pid.value();
    }
    holder.program = programNameOf(holder.pid);
    holder.link = new BluetoothLink(m_registration, this);
    holder.link->setHolderPid(holder.pid);
    holder.claiming = true;
    setDelayedReply(true);
    holder.pending = message();
    m_callers->addWatchedService(caller);
    connect(holder.link, &BluetoothPort::finished, this, [this, port] { onLinkFinished(port); });
    connect(holder.link, &BluetoothPort::linkEnded, this, [this, port] {
        if (const auto it = m_holders.find(port); it != m_holders.end())
            it->linked = false;
        Q_EMIT LinkEnded(port);
    });
    BluetoothLink *link = holder.link;
    m_holders.insert(port, holder);
    link->claim(static_cast<int>(port), address);
    return {};
}

QVariantMap PortService::Connect(uint port)
{
    restartIdle();
    const auto it = m_holders.find(port);
    if (it == m_holders.end() || it->caller != message().service() || !it->link->isClaimed())
        return {{QStringLiteral("failure"), Bluez::failureName(Bluez::Failure::Other)},
                {QStringLiteral("text"), LinkMessages::PortNotClaimed}};
    if (it->socket >= 0) // a link that came after the caller's last Connect gave up
        return {{QStringLiteral("failure"), Bluez::failureName(Bluez::Failure::None)}};
    if (it->link->isPending())
        it->link->cancel();
    it->claiming = false;
    setDelayedReply(true);
    it->pending = message();
    it->link->connectLink();
    return {};
}

QDBusUnixFileDescriptor PortService::TakeLink(uint port)
{
    const auto it = m_holders.find(port);
    if (it == m_holders.end() || it->caller != message().service() || it->socket < 0) {
        sendErrorReply(QStringLiteral("org.zorvalinex.Ports1.Error.NoLink"), LinkMessages::NoLinkHandedOver);
        return {};
    }
    // The reply carries a copy; ours goes now, so the caller's is the only one on this side.
    QDBusUnixFileDescriptor link(it->socket);
    ::close(std::exchange(it->socket, -1));
    it->linked = true;
    return link;
}

void PortService::Release(uint port)
{
    const auto it = m_holders.find(port);
    if (it != m_holders.end() && it->caller == message().service())
        dropHolder(port);
}

QStringList PortService::Holders()
{
    QStringList lines;
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        lines << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                     .arg(it.key())
                     .arg(it->address)
                     .arg(it->pid)
                     .arg(it->program, it->linked ? QStringLiteral("linked") : QStringLiteral("waiting"));
    }
    return lines;
}

void PortService::onLinkFinished(uint port)
{
    const auto it = m_holders.find(port);
    if (it == m_holders.end())
        return;
    Holder &holder = *it;
    QVariantMap answer = factsOf(holder);
    const bool ok = holder.link->failure() == Bluez::Failure::None;
    if (ok && !holder.claiming) {
        if (holder.socket >= 0)
            ::close(holder.socket);
        holder.socket = holder.link->takeSocket();
    }
    const QDBusMessage pending = std::exchange(holder.pending, QDBusMessage());
    const bool claimFailed = holder.claiming && !ok;
    if (claimFailed)
        dropHolder(port);
    if (pending.type() == QDBusMessage::MethodCallMessage)
        m_session.send(pending.createReply(QVariant(answer)));
}

void PortService::dropHolder(uint port)
{
    const auto it = m_holders.find(port);
    if (it == m_holders.end())
        return;
    Holder holder = *it;
    m_holders.erase(it);
    if (holder.socket >= 0)
        ::close(holder.socket);
    if (holder.pending.type() == QDBusMessage::MethodCallMessage)
        m_session.send(holder.pending.createReply(
            QVariant(QVariantMap{{QStringLiteral("failure"), Bluez::failureName(Bluez::Failure::Stopped)},
                                 {QStringLiteral("text"), QStringLiteral("stopped")}})));
    // The link asks bluetoothd to let go of its copy of the socket: the scanner's radio can sleep only after that.
    holder.link->disconnect(this);
    holder.link->release();
    holder.link->deleteLater();
    const bool callerHoldsMore = std::any_of(m_holders.cbegin(), m_holders.cend(),
                                             [&holder](const Holder &other) { return other.caller == holder.caller; });
    if (!callerHoldsMore)
        m_callers->removeWatchedService(holder.caller);
    if (m_holders.isEmpty())
        restartIdle();
}

void PortService::onCallerGone(const QString &caller)
{
    const QList<uint> ports = m_holders.keys();
    for (uint port : ports)
        if (m_holders.value(port).caller == caller)
            dropHolder(port);
}
