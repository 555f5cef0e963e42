// SPDX-License-Identifier: GPL-3.0-or-later

#include "portservice.h"

#include "portserviceprotocol.h"

#include "bluetoothlink.h"
#include "comlock.h"
#include "linkmessages.h"
#include "processname.h"
#include "sppregistration.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include <algorithm>

#include <unistd.h>

namespace {

namespace P = PortServiceProtocol;
namespace Key = PortServiceProtocol::Key;

// About a minute with no holder, then the service ends; the next program starts it again.
constexpr int IdleLimitMs = 60000;
// After giving its name up, how long the service still answers the calls that were on their way to it.
constexpr int LastCallsMs = 250;

} // namespace

PortService::PortService(const QDBusConnection &session, SppRegistration &registration, QObject *parent)
    : QObject(parent), m_session(session), m_registration(registration),
      m_callers(new QDBusServiceWatcher(QString(), session, QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(m_callers, &QDBusServiceWatcher::serviceUnregistered, this, &PortService::onCallerGone);
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleLimitMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // A bus that went away takes every caller with it, without a word.
        if (!m_session.isConnected()) {
            Q_EMIT idle();
            return;
        }
        if (!m_holders.isEmpty()) {
            m_idle.start();
            return;
        }
        // The name goes first: a Claim sent from now on starts a new service, and one already on its way here is
        // still answered (the Claim takes the name back) before the end is decided.
        m_session.unregisterService(P::ServiceName);
        m_nameHeld = false;
        QTimer::singleShot(LastCallsMs, this, [this] {
            if (m_holders.isEmpty() && !m_nameHeld)
                Q_EMIT idle();
        });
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
    if (!m_session.registerObject(P::ObjectPath, this,
                                  QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)) {
        *why = LinkMessages::cannotExport(P::ObjectPath);
        return false;
    }
    if (!m_session.registerService(P::ServiceName)) {
        *why = m_session.lastError().message();
        m_session.unregisterObject(P::ObjectPath);
        return false;
    }
    m_nameHeld = true;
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
    return {{Key::Failure, Bluez::failureName(holder.link->failure())},
            {Key::Text, holder.link->errorText()},
            {Key::Name, facts.name},
            {Key::Adapter, facts.adapter},
            {Key::BluezError, facts.bluezError},
            {Key::BluezMessage, facts.bluezMessage},
            {Key::HolderPid, facts.holderPid},
            {Key::HolderProgram, facts.holderProgram}};
}

QVariantMap PortService::Claim(uint port, const QString &address)
{
    const QString caller = message().service();
    restartIdle();
    // A Claim that reached us while the service was ending: the name is taken back, so that the caller's next calls
    // come here too. Should a new service have it already, the caller is sent there.
    if (!m_nameHeld) {
        m_nameHeld = m_session.registerService(P::ServiceName);
        if (!m_nameHeld)
            return {{Key::Failure, Bluez::failureName(Bluez::Failure::NoLink)},
                    {Key::Text, LinkMessages::PortServiceEnding}};
    }
    const auto refuse = [](Bluez::Failure failure, const QString &text, QVariantMap more = {}) {
        more.insert(Key::Failure, Bluez::failureName(failure));
        more.insert(Key::Text, text);
        return more;
    };
    // The lock file is named by the number: anything else would be a file name no program ever frees.
    if (port < P::MinPort || port > P::MaxPort)
        return refuse(Bluez::Failure::Other, LinkMessages::portOutOfRange(port));
    // Watched before anything else: a caller that leaves from here on frees what it claimed. One that left before
    // (or whose process the bus cannot name) is refused, as nothing would ever free its claim.
    m_callers->addWatchedService(caller);
    qint64 pid = 0;
    if (QDBusConnectionInterface *daemon = m_session.interface()) {
        const QDBusReply<uint> asked = daemon->servicePid(caller);
        if (asked.isValid())
            pid = asked.value();
    }
    if (pid <= 0) {
        forgetCallerUnlessHolding(caller);
        return refuse(Bluez::Failure::Other, LinkMessages::CallerGone);
    }
    if (const auto it = m_holders.constFind(port); it != m_holders.cend()) {
        if (it->caller != caller) {
            return refuse(Bluez::Failure::Busy, LinkMessages::heldByService(it->pid),
                          {{Key::HolderPid, it->pid}, {Key::HolderProgram, it->program}});
        }
        dropHolder(port);
    }
    // One scanner, one COM number: bluetoothd hands a device's link to one receiver, so a second number for the same
    // scanner would take the first one's links.
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        if (it->address.compare(address, Qt::CaseInsensitive) == 0 && it.key() != port) {
            forgetCallerUnlessHolding(caller);
            return refuse(Bluez::Failure::ScannerTaken, LinkMessages::scannerHeldAs(int(it.key()), it->pid),
                          {{Key::HolderPid, it->pid}, {Key::HolderProgram, it->program}, {Key::HolderPort, it.key()}});
        }
    }
    Holder holder;
    holder.caller = caller;
    holder.address = address;
    holder.pid = pid;
    holder.program = programNameOf(holder.pid);
    holder.link = new BluetoothLink(m_registration, this);
    holder.link->setHolderPid(holder.pid);
    holder.claiming = true;
    setDelayedReply(true);
    holder.pending = message();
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
    const auto notClaimed = [] {
        return QVariantMap{{Key::Failure, Bluez::failureName(Bluez::Failure::Other)},
                           {Key::Text, LinkMessages::PortNotClaimed}};
    };
    const QString caller = message().service();
    auto it = m_holders.find(port);
    if (it == m_holders.end() || it->caller != caller || !it->link->isClaimed())
        return notClaimed();
    if (it->socket >= 0) // a link that came after the caller's last Connect gave up
        return {{Key::Failure, Bluez::failureName(Bluez::Failure::None)}};
    if (it->link->isPending()) {
        // A Connect sent before the last one was answered: that one is answered "stopped" now, which may drop the
        // holder, so the entry is looked up again before it is used.
        it->link->cancel();
        it = m_holders.find(port);
        if (it == m_holders.end() || it->caller != caller || !it->link->isClaimed())
            return notClaimed();
    }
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
        sendErrorReply(P::NoLinkError, LinkMessages::NoLinkHandedOver);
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
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it)
        lines << P::Holding{int(it.key()), it->address, it->pid, it->program, it->linked}.toLine();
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
        m_session.send(holder.pending.createReply(QVariant(QVariantMap{
            {Key::Failure, Bluez::failureName(Bluez::Failure::Stopped)}, {Key::Text, QStringLiteral("stopped")}})));
    // The link asks bluetoothd to let go of its copy of the socket: the scanner's radio can sleep only after that.
    holder.link->disconnect(this);
    holder.link->release();
    holder.link->deleteLater();
    forgetCallerUnlessHolding(holder.caller);
    if (m_holders.isEmpty())
        restartIdle();
}

void PortService::forgetCallerUnlessHolding(const QString &caller)
{
    const bool holds = std::any_of(m_holders.cbegin(), m_holders.cend(),
                                   [&caller](const Holder &holder) { return holder.caller == caller; });
    if (!holds)
        m_callers->removeWatchedService(caller);
}

void PortService::onCallerGone(const QString &caller)
{
    const QList<uint> ports = m_holders.keys();
    for (uint port : ports)
        if (m_holders.value(port).caller == caller)
            dropHolder(port);
}
