// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own (dbus-daemon), which the process and the programs it starts take as theirs
// (DBUS_SESSION_BUS_ADDRESS). With a service folder, the bus starts the services whose files are in it, as a desktop
// session's bus does; without one it starts nothing.
class SessionBus
{
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Starts the bus and points this process at it; false with the reason in *why.
    bool start(QString *why, const QString &serviceFolder = {});
    QString address() const { return m_address; }
    // Where its socket is: <folder>/bus, as a user's bus is at $XDG_RUNTIME_DIR/bus.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
