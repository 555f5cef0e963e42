// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluezdirectory.h"

#include "linkmessages.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

BluezDirectory::BluezDirectory(QObject *parent) : BluezDirectory(QDBusConnection::systemBus(), parent) {}

BluezDirectory::BluezDirectory(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Must run before any qdbus_cast to ManagedObjects or InterfaceMap below, which only works
    // once those types are known to Qt D-Bus.
    Bluez::registerTypes();
}

void BluezDirectory::start()
{
    // Without a bus, the directory is marked loaded and unavailable at once, so whoever waits on
    // changed() still gets an answer; nothing is subscribed, so only another start() tries again.
    if (!m_bus.isConnected()) {
        m_available = false;
        m_loaded = true;
        m_errorText = LinkMessages::noSystemBus(m_bus.lastError().message());
        Q_EMIT changed();
        return;
    }
    // Keeps a repeated start() from connecting the signals and the owner watcher a second time,
    // which would deliver each signal twice.
    if (!m_subscribed) {
        m_subscribed = true;
        m_bus.connect(Bluez::Service, QStringLiteral("/"), Bluez::ObjectManagerInterface,
                      QStringLiteral("InterfacesAdded"), this, SLOT(onInterfacesAdded(QDBusMessage)));
        m_bus.connect(Bluez::Service, QStringLiteral("/"), Bluez::ObjectManagerInterface,
                      QStringLiteral("InterfacesRemoved"), this, SLOT(onInterfacesRemoved(QDBusMessage)));
        // Every object's changes: an empty path matches them all.
        m_bus.connect(Bluez::Service, QString(), Bluez::PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QDBusMessage)));
        auto *watcher = new QDBusServiceWatcher(Bluez::Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &owner) {
                    // An empty new owner means bluetoothd left the bus, so the list is cleared
                    // rather than read; any other owner means it came back, and the whole list is
                    // read again.
                    if (owner.isEmpty()) {
                        m_available = false;
                        m_objects = {};
                        m_errorText = LinkMessages::BluetoothdLeftBus;
                        Q_EMIT changed();
                    } else {
                        reload();
                    }
                });
    }
    reload();
}

void BluezDirectory::reload()
{
    const QDBusMessage query = QDBusMessage::createMethodCall(
        Bluez::Service, QStringLiteral("/"), Bluez::ObjectManagerInterface, QStringLiteral("GetManagedObjects"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(query, Bluez::QueryTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        // Deleted later, not at once, because this runs inside the watcher's own finished signal.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        m_loaded = true;
        // A reply with no arguments counts as a failure too; m_loaded is set on both paths, so
        // isLoaded() covers failures as well.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            m_available = true;
            m_errorText.clear();
            m_objects =
                Bluez::Objects::fromManagedObjects(qdbus_cast<Bluez::ManagedObjects>(reply.arguments().first()));
        } else {
            m_available = false;
            m_objects = {};
            m_errorText = QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage());
        }
        Q_EMIT changed();
    });
}

void BluezDirectory::onInterfacesAdded(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    // A signal with fewer than two arguments is dropped without emitting changed().
    if (args.size() < 2)
        return;
    const QString path = qvariant_cast<QDBusObjectPath>(args[0]).path();
    m_objects.addInterfaces(path, qdbus_cast<Bluez::InterfaceMap>(args[1]));
    Q_EMIT changed();
}

void BluezDirectory::onInterfacesRemoved(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2)
        return;
    m_objects.removeInterfaces(qvariant_cast<QDBusObjectPath>(args[0]).path(), args[1].toStringList());
    Q_EMIT changed();
}

void BluezDirectory::onPropertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2)
        return;
    // The object path comes from the message header; args[0] is the interface name and args[1] the
    // changed values, while the invalidated-properties argument is not read.
    m_objects.changeProperties(message.path(), args[0].toString(), qdbus_cast<QVariantMap>(args[1]));
    Q_EMIT changed();
}
