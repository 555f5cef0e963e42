// SPDX-License-Identifier: GPL-3.0-or-later

#include "sppregistration.h"

#include "bluez.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Bluez::DisconnectTimeoutMs;
using Bluez::RegisterTimeoutMs;

} // namespace

// The org.bluez.Profile1 object bluetoothd calls back.
class SppProfileObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Profile1")
public:
    explicit SppProfileObject(SppRegistration &registration) : m_registration(registration) {}

public Q_SLOTS:
    Q_NOREPLY void Release()
    {
        if (!m_registration.fromBluez(message().service()))
            return;
        // bluetoothd lets go of the profile (it is stopping): the links it carried end with it.
        m_registration.m_registered = false;
        const QStringList devices = m_registration.m_claims.keys();
        for (const QString &device : devices)
            Q_EMIT m_registration.linkEnded(device);
    }
    void NewConnection(const QDBusObjectPath &device, const QDBusUnixFileDescriptor &fd, const QVariantMap &)
    {
        if (!m_registration.fromBluez(message().service())) {
            sendErrorReply(QStringLiteral("org.bluez.Error.Rejected"), QStringLiteral("not bluetoothd"));
            return;
        }
        // Ours from here on: the descriptor in the message goes with it.
        const int own = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
        bool taken = false;
        if (own >= 0)
            m_registration.onNewConnection(device.path(), own, taken);
        if (!taken) {
            ++m_registration.m_refusals[device.path()];
            if (own >= 0)
                ::close(own);
            sendErrorReply(QStringLiteral("org.bluez.Error.Rejected"),
                           QStringLiteral("no port waits for a link to this device"));
        }
    }
    void RequestDisconnection(const QDBusObjectPath &device)
    {
        if (m_registration.fromBluez(message().service()))
            Q_EMIT m_registration.linkEnded(device.path());
    }

private:
    SppRegistration &m_registration;
};

SppRegistration::SppRegistration(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus), m_object(new SppProfileObject(*this))
{
    Bluez::registerTypes();
    m_object->setParent(this);
    static int registrations = 0;
    m_path = QStringLiteral("/org/zorvalinex/spp%1").arg(++registrations);
    if (!m_bus.isConnected())
        return;
    auto *watcher = new QDBusServiceWatcher(Bluez::Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { onOwnerChanged(owner); });
    if (QDBusConnectionInterface *daemon = m_bus.interface()) {
        const QDBusReply<QString> owner = daemon->serviceOwner(Bluez::Service);
        if (owner.isValid())
            m_bluezOwner = owner.value();
    }
}

SppRegistration::~SppRegistration()
{
    // No need to wait: leaving the bus would end the registration just as well.
    if (m_registered)
        unregister();
    if (m_exported)
        m_bus.unregisterObject(m_path);
}

SppRegistration &SppRegistration::forSystemBus()
{
    // Lives as long as the process: its registration ends when the process leaves the bus.
    static SppRegistration *registration = new SppRegistration(QDBusConnection::systemBus());
    return *registration;
}

bool SppRegistration::fromBluez(const QString &sender) const
{
    if (sender.isEmpty() || m_bluezOwner.isEmpty())
        return false;
    return sender == m_bluezOwner;
}

qint64 SppRegistration::msSinceBluezReturned() const
{
    return m_bluezReturned.isValid() ? m_bluezReturned.elapsed() : -1;
}

void SppRegistration::onOwnerChanged(const QString &newOwner)
{
    const bool wasThere = !m_bluezOwner.isEmpty();
    m_bluezOwner = newOwner;
    // A bluetoothd that ends or restarts forgets every registration without a word.
    m_registered = false;
    if (newOwner.isEmpty() || wasThere) {
        const QStringList devices = m_claims.keys();
        for (const QString &device : devices)
            Q_EMIT linkEnded(device);
        Q_EMIT bluezGone();
    }
    if (!newOwner.isEmpty()) {
        m_bluezReturned.start();
        // Back: links that still have a claim must be reachable again.
        if (!m_claims.isEmpty())
            ensureRegistered([](const QDBusMessage &) {});
    }
}

void SppRegistration::ensureRegistered(std::function<void(const QDBusMessage &)> done)
{
    if (m_registered) {
        done({});
        return;
    }
    m_waiting.append(std::move(done));
    if (m_registering)
        return;
    const auto finish = [this](const QDBusMessage &error) {
        m_registering = false;
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &callback : waiting)
            callback(error);
    };
    if (!m_bus.isConnected()) {
        finish(QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                         m_bus.lastError().message()));
        return;
    }
    if (!m_exported) {
        if (!m_bus.registerObject(m_path, m_object, QDBusConnection::ExportAllSlots)) {
            finish(QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                             QStringLiteral("cannot export %1").arg(m_path)));
            return;
        }
        m_exported = true;
    }
    m_registering = true;
    QDBusMessage registration = QDBusMessage::createMethodCall(
        Bluez::Service, Bluez::ProfileManagerPath, Bluez::ProfileManagerInterface, QStringLiteral("RegisterProfile"));
    registration.setAutoStartService(false);
    const QVariantMap options{{QStringLiteral("Name"), QStringLiteral("Zorvalinex SPP")},
                              {QStringLiteral("Role"), QStringLiteral("client")},
                              {QStringLiteral("AutoConnect"), false}};
    registration << QVariant::fromValue(QDBusObjectPath(m_path)) << Bluez::SppUuid << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(registration, RegisterTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, finish] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // AlreadyExists: this very connection registered this very path already, which is what we want.
        if (reply.type() == QDBusMessage::ReplyMessage ||
            reply.errorName() == QLatin1String("org.bluez.Error.AlreadyExists")) {
            m_registered = true;
            if (m_bluezOwner.isEmpty() && m_bus.interface()) {
                const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(Bluez::Service);
                if (owner.isValid())
                    m_bluezOwner = owner.value();
            }
            // Every port that wanted it let go while bluetoothd answered: given back at once, or this process would
            // keep the system's one SPP registration for nobody.
            if (m_claims.isEmpty())
                unregister();
            finish({});
            return;
        }
        finish(reply);
    });
}

void SppRegistration::claimDevice(const QString &devicePath, QObject *owner, SocketReceiver receiver)
{
    m_claims.insert(devicePath, Claim{owner, std::move(receiver)});
}

void SppRegistration::unclaimDevice(const QString &devicePath, QObject *owner)
{
    const auto it = m_claims.find(devicePath);
    if (it == m_claims.end() || it->owner != owner)
        return;
    m_claims.erase(it);
    // Held only while a port needs it: bluetoothd gives the profile to one program, which may be another one next.
    if (m_claims.isEmpty() && m_registered)
        unregister();
}

void SppRegistration::unregister()
{
    m_registered = false;
    if (!m_bus.isConnected())
        return;
    QDBusMessage request = QDBusMessage::createMethodCall(
        Bluez::Service, Bluez::ProfileManagerPath, Bluez::ProfileManagerInterface, QStringLiteral("UnregisterProfile"));
    request.setAutoStartService(false);
    request << QVariant::fromValue(QDBusObjectPath(m_path));
    m_bus.call(request, QDBus::NoBlock);
}

void SppRegistration::onNewConnection(const QString &devicePath, int fd, bool &taken)
{
    const auto it = m_claims.find(devicePath);
    // A copy: taking the socket may end the claim, and the receiver with it.
    const SocketReceiver receiver = it != m_claims.end() ? it->receiver : SocketReceiver();
    taken = receiver && receiver(fd);
    if (!taken) {
        // A link nobody reads: bluetoothd must not be left holding it, or the scanner's radio never sleeps and the
        // next ConnectProfile is "already connected".
        disconnectDevice(devicePath);
    }
}

void SppRegistration::disconnectDevice(const QString &devicePath, std::function<void()> done)
{
    QDBusMessage request = QDBusMessage::createMethodCall(Bluez::Service, devicePath, Bluez::DeviceInterface,
                                                          QStringLiteral("DisconnectProfile"));
    request.setAutoStartService(false);
    request << Bluez::SppUuid;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request, DisconnectTimeoutMs), this);
    // Its answer does not matter (a link already gone is "not connected"); the next ConnectProfile tells.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done] {
        watcher->deleteLater();
        if (done)
            done();
    });
}

#include "sppregistration.moc"
