// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluetoothlink.h"

#include "linkmessages.h"
#include "processname.h"
#include "sppregistration.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QPointer>

#include <algorithm>
#include <unistd.h>

namespace {

using Bluez::ConnectTimeoutMs;
using Bluez::StaleLinkWaitMs;
// Right after bluetoothd came back, adapters and devices appear one by one.
constexpr qint64 BluezStartGraceMs = 10000;

using Bluez::Failure;

} // namespace

BluetoothLink::BluetoothLink(SppRegistration &registration, QObject *parent)
    : BluetoothPort(parent), m_registration(registration), m_holderPid(::getpid())
{
    m_staleWait.setSingleShot(true);
    connect(&m_staleWait, &QTimer::timeout, this, [this] { giveUpStaleLink(m_staleStep, m_staleAttempt); });
    connect(&m_registration, &SppRegistration::linkEnded, this, [this](const QString &device) {
        if (m_claimed && device == m_devicePath)
            Q_EMIT linkEnded();
    });
}

BluetoothLink::~BluetoothLink()
{
    release();
}

void BluetoothLink::failCall(Bluez::Call call, const QDBusMessage &reply)
{
    m_facts.bluezError = reply.errorName();
    m_facts.bluezMessage = reply.errorMessage();
    fail(graced(Bluez::classify(call, reply.errorName(), reply.errorMessage())),
         QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
}

Failure BluetoothLink::graced(Failure failure) const
{
    // Only while a claimed port waits for its link: at start-up the precise reason is told at once.
    if (!m_claimed || (failure != Failure::NoAdapter && failure != Failure::NotListed))
        return failure == Failure::NotListed ? Failure::NotPaired : failure;
    const qint64 since = m_registration.msSinceBluezReturned();
    if (since >= 0 && since < BluezStartGraceMs)
        return Failure::Starting;
    return failure == Failure::NotListed ? Failure::NotPaired : failure;
}

void BluetoothLink::claim(int portNumber, const QString &address)
{
    release();
    begin();
    const quint64 step = ++m_step;
    m_facts = {};
    m_facts.portNumber = portNumber;
    m_facts.address = address;

    // 1. Among our own programs, the COM number: the second one is told who has it.
    switch (m_lock.acquire(portNumber, m_holderPid)) {
    case ComLock::Result::Taken:
        break;
    case ComLock::Result::HeldByOther:
        m_facts.holderPid = m_lock.holder();
        m_facts.holderProgram = programNameOf(m_lock.holder());
        fail(Failure::Busy, LinkMessages::heldByComLock(ComLock::pathFor(portNumber)));
        return;
    case ComLock::Result::Failed:
        fail(Failure::Other, m_lock.errorText());
        return;
    }
    // 2. Adapter and device, only read: a device that is not paired is refused before anything could pair it.
    readObjects(step, [this, step] {
        // 3. The profile, in the client role: bluetoothd allows one registration per UUID at a time.
        m_registration.claimDevice(m_devicePath, this, [this](int fd) { return receiveSocket(fd); });
        // The registration outlives this link: its answer may come after the link is gone.
        m_registration.ensureRegistered([this, self = QPointer(this), step](const QDBusMessage &error) {
            if (!self || step != m_step)
                return;
            if (error.type() == QDBusMessage::ErrorMessage) {
                m_registration.unclaimDevice(m_devicePath, this);
                m_lock.release();
                failCall(Bluez::Call::RegisterProfile, error);
                return;
            }
            m_claimed = true;
            succeed();
        });
    });
}

void BluetoothLink::readObjects(quint64 step, std::function<void()> then)
{
    QDBusConnection bus = m_registration.bus();
    if (!bus.isConnected()) {
        fail(Failure::NotRunning, LinkMessages::noSystemBus(bus.lastError().message()));
        if (!m_claimed)
            m_lock.release();
        return;
    }
    QDBusMessage query = QDBusMessage::createMethodCall(
        Bluez::Service, QStringLiteral("/"), Bluez::ObjectManagerInterface, QStringLiteral("GetManagedObjects"));
    query.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(query, Bluez::QueryTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, step, then] {
        watcher->deleteLater();
        if (step != m_step)
            return;
        const QDBusMessage reply = watcher->reply();
        const bool usable = reply.type() != QDBusMessage::ErrorMessage && checkDevice(reply);
        if (reply.type() == QDBusMessage::ErrorMessage)
            failCall(Bluez::Call::Other, reply);
        if (!usable) {
            if (!m_claimed)
                m_lock.release();
            return;
        }
        then();
    });
}

bool BluetoothLink::checkDevice(const QDBusMessage &reply)
{
    const auto refuse = [this](Failure failure, const QString &why) {
        fail(graced(failure), why);
        return false;
    };
    if (reply.arguments().isEmpty())
        return refuse(Failure::Other, LinkMessages::NoObjectList);
    const auto managed = qdbus_cast<Bluez::ManagedObjects>(reply.arguments().first());
    const Bluez::Objects objects = Bluez::Objects::fromManagedObjects(managed);
    if (objects.adapters.isEmpty())
        return refuse(Failure::NoAdapter, LinkMessages::NoAdapter);
    const bool anyPowered = std::any_of(objects.adapters.begin(), objects.adapters.end(),
                                        [](const Bluez::Adapter &adapter) { return adapter.powered; });
    const Bluez::Device *device = objects.device(m_facts.address);
    if (!device) {
        // A switched-off adapter may be why the device is not listed.
        if (!anyPowered)
            return refuse(Failure::AdapterOff, LinkMessages::NoAdapterPowered);
        return refuse(Failure::NotListed, LinkMessages::DeviceUnknown);
    }
    m_facts.name = device->alias;
    if (!m_devicePath.isEmpty() && m_devicePath != device->path)
        m_registration.unclaimDevice(m_devicePath, this);
    m_devicePath = device->path;
    const Bluez::Adapter *adapter = objects.adapter(device->adapter);
    if (adapter)
        m_facts.adapter = adapter->alias;
    if (!adapter || !adapter->powered)
        return refuse(Failure::AdapterOff, LinkMessages::adapterNotPowered(device->adapter));
    if (!device->paired)
        return refuse(Failure::NotPaired, LinkMessages::DeviceNotPaired);
    return true;
}

void BluetoothLink::connectLink()
{
    begin();
    const quint64 step = ++m_step;
    if (!m_claimed) {
        fail(Failure::Other, LinkMessages::PortNotClaimed);
        return;
    }
    if (m_lateSocket >= 0) {
        m_linked = true;
        succeed(std::exchange(m_lateSocket, -1));
        return;
    }
    const bool hadLink = std::exchange(m_linked, false);
    const auto ask = [this, step, hadLink] {
        if (!hadLink) {
            requestLink(step, 1);
            return;
        }
        // The link we handed out before is gone on our side; bluetoothd may still count it as up.
        m_registration.disconnectDevice(m_devicePath, [this, self = QPointer(this), step] {
            if (self && step == m_step)
                requestLink(step, 1);
        });
    };
    if (m_registration.isRegistered()) {
        ask();
        return;
    }
    // bluetoothd let go of the profile (it was restarted, or stopped) while the COM number stayed ours: look the
    // device up again and register anew, or learn why not.
    readObjects(step, [this, step, ask] {
        m_registration.claimDevice(m_devicePath, this, [this](int fd) { return receiveSocket(fd); });
        m_registration.ensureRegistered([this, self = QPointer(this), step, ask](const QDBusMessage &error) {
            if (!self || step != m_step)
                return;
            if (error.type() == QDBusMessage::ErrorMessage)
                failCall(Bluez::Call::RegisterProfile, error);
            else
                ask();
        });
    });
}

void BluetoothLink::requestLink(quint64 step, int attempt)
{
    m_connecting = true;
    m_refusalsBefore = m_registration.refusalsOf(m_devicePath);
    QDBusMessage request = QDBusMessage::createMethodCall(Bluez::Service, m_devicePath, Bluez::DeviceInterface,
                                                          QStringLiteral("ConnectProfile"));
    request.setAutoStartService(false);
    request << Bluez::SppUuid;
    auto *watcher = new QDBusPendingCallWatcher(m_registration.bus().asyncCall(request, ConnectTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, step, attempt] {
        watcher->deleteLater();
        onConnectReply(step, attempt, watcher->reply());
    });
}

void BluetoothLink::onConnectReply(quint64 step, int attempt, const QDBusMessage &reply)
{
    // The socket came first (bluetoothd hands it over before it answers), or the step was given up.
    if (step != m_step || !m_connecting)
        return;
    if (reply.type() != QDBusMessage::ErrorMessage) {
        // Success and nothing handed over yet: a link bluetoothd still counts as up answers so.
        m_staleStep = step;
        m_staleAttempt = attempt;
        m_staleWait.start(StaleLinkWaitMs);
        return;
    }
    m_connecting = false;
    const Failure failure = Bluez::classify(Bluez::Call::ConnectProfile, reply.errorName(), reply.errorMessage());
    const bool alreadyConnected = reply.errorName() == QLatin1String("org.bluez.Error.AlreadyConnected");
    if (alreadyConnected && attempt == 1) {
        // Older bluetoothds say so in words: have it let go of that link once, then ask again.
        m_registration.disconnectDevice(m_devicePath, [this, self = QPointer(this), step] {
            if (self && step == m_step)
                requestLink(step, 2);
        });
        return;
    }
    if (failure == Failure::ObjectGone) {
        // The device or its adapter went away under us: say precisely what is missing now.
        m_facts.bluezError = reply.errorName();
        m_facts.bluezMessage = reply.errorMessage();
        readObjects(step, [this, reply] { failCall(Bluez::Call::ConnectProfile, reply); });
        return;
    }
    if (m_registration.refusalsOf(m_devicePath) != m_refusalsBefore) {
        m_facts.bluezError = reply.errorName();
        m_facts.bluezMessage = reply.errorMessage();
        fail(Bluez::afterOwnRefusal(failure), QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
        return;
    }
    failCall(Bluez::Call::ConnectProfile, reply);
}

void BluetoothLink::giveUpStaleLink(quint64 step, int attempt)
{
    if (step != m_step || !m_connecting)
        return;
    if (attempt > 1) {
        m_connecting = false;
        fail(Failure::NoLink, LinkMessages::NoLinkHandedOver);
        return;
    }
    m_registration.disconnectDevice(m_devicePath, [this, self = QPointer(this), step] {
        if (self && step == m_step && m_connecting)
            requestLink(step, 2);
    });
}

bool BluetoothLink::receiveSocket(int fd)
{
    if (m_connecting) {
        m_connecting = false;
        m_staleWait.stop();
        ++m_step; // the ConnectProfile answer that follows changes nothing
        m_linked = true;
        succeed(fd);
        return true;
    }
    // Late: our call gave up meanwhile. Kept for the next connectLink() while the port is ours and has no link.
    if (m_claimed && !m_linked && m_lateSocket < 0) {
        m_lateSocket = fd;
        return true;
    }
    return false;
}

void BluetoothLink::dropLateSocket()
{
    if (m_lateSocket >= 0)
        ::close(m_lateSocket);
    m_lateSocket = -1;
}

void BluetoothLink::cancel()
{
    if (!m_pending)
        return;
    ++m_step;
    m_connecting = false;
    m_staleWait.stop();
    if (!m_claimed) {
        if (!m_devicePath.isEmpty())
            m_registration.unclaimDevice(m_devicePath, this);
        m_lock.release();
    }
    fail(Failure::Stopped, QStringLiteral("stopped"));
}

void BluetoothLink::release()
{
    cancel();
    ++m_step;
    m_staleWait.stop();
    dropSocket();
    const bool hadLink = m_linked || m_lateSocket >= 0 || m_connecting;
    m_connecting = false;
    dropLateSocket();
    if (!m_devicePath.isEmpty()) {
        // bluetoothd keeps its own copy of the socket until asked: the scanner's radio can sleep only after this.
        if (hadLink && m_claimed)
            m_registration.disconnectDevice(m_devicePath);
        m_registration.unclaimDevice(m_devicePath, this);
    }
    m_linked = false;
    m_claimed = false;
    m_lock.release();
}
