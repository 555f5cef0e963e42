// SPDX-License-Identifier: GPL-3.0-or-later

#include "sessionbus.h"

#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

// The body runs before the members are destroyed, so the daemon is stopped and waited for while
// its temporary folder, with the socket in it, still exists.
SessionBus::~SessionBus()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

bool SessionBus::start(QString *why, const QString &serviceFolder)
{
    // findExecutable searches PATH and returns an empty string when no such program is found.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        *why = QStringLiteral("dbus-daemon is missing: run scripts/install-deps.sh");
        return false;
    }
    QFile config(m_dir.filePath(QStringLiteral("session.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        *why = config.errorString();
        return false;
    }
    // Without a service folder no servicedir element is written, so the bus has nowhere to look
    // for services to start.
    const QString services =
        serviceFolder.isEmpty() ? QString() : QStringLiteral("<servicedir>%1</servicedir>").arg(serviceFolder);
    // The bus listens only on the socket file "bus" in the test's own temporary folder, accepts
    // only EXTERNAL authentication (the peer's credentials), and lets every connection send,
    // receive and own any name.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><auth>EXTERNAL</auth><listen>unix:path=%1</listen>%2"
                                "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(m_dir.filePath(QStringLiteral("bus")), services)
                     .toUtf8());
    config.close();
    // The bus may not outlive the test, however it ends.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(program, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
    // --print-address=1 writes the bus address as one line on standard output; the loop waits in
    // 10 s slices until a whole line is buffered, and gives up as soon as a wait times out or the
    // process ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    // An empty line means the wait gave up or the daemon exited before printing; its standard
    // error then carries the reason.
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    if (m_address.isEmpty()) {
        *why = QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        return false;
    }
    // Set only on success, so programs started afterwards inherit this bus as their session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return true;
}
