// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluez.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

// bluetoothd's adapters and devices as they are now, kept current from its signals (InterfacesAdded,
// InterfacesRemoved, PropertiesChanged). Nothing here waits: the first list arrives with changed().
class BluezDirectory : public QObject
{
    Q_OBJECT
public:
    explicit BluezDirectory(QObject *parent = nullptr);
    explicit BluezDirectory(const QDBusConnection &bus, QObject *parent = nullptr);

    // Subscribes and asks for the whole list; again after bluetoothd came back.
    void start();
    const Bluez::Objects &objects() const { return m_objects; }
    // False while bluetoothd is not on the bus (or there is no bus); the reason is in errorText().
    bool isAvailable() const { return m_available; }
    // Set once the first answer (or failure) came.
    bool isLoaded() const { return m_loaded; }
    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onInterfacesAdded(const QDBusMessage &message);
    void onInterfacesRemoved(const QDBusMessage &message);
    void onPropertiesChanged(const QDBusMessage &message);

private:
    void reload();

    QDBusConnection m_bus;
    Bluez::Objects m_objects;
    bool m_available = false;
    bool m_loaded = false;
    bool m_subscribed = false;
    QString m_errorText;
};
