// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The Result section: whether a download could start, or what stops it. The exit status says the same to a script;
// the person reading is not told the number.
namespace CheckMessages {

// Completes notReady's sentence, so it starts in lower case and has no final period; notReady adds
// the period.
inline const QString ReasonSettings = QStringLiteral("its settings stop it before it opens a port");

// port: Dravon's port as the report names it; the same holds for the other reasons below.
inline QString reasonPortMissing(const QString &port)
{
    return QStringLiteral("its port %1 does not exist or is no serial device").arg(port);
}

inline QString reasonNoPermission(const QString &user, const QString &port)
{
    return QStringLiteral("%1 may not open its port %2").arg(user, port);
}

inline QString reasonPortHeld(const QString &port)
{
    return QStringLiteral("another program holds its port %1").arg(port);
}

// Said only of what the check itself can see. NotSeenFromHere lists what it cannot see.
inline QString ready(const QString &port, const QString &user)
{
    return QStringLiteral("A download could start: Dravon's port %1 exists, %2 may open it and no program holds it by "
                          "a lock file.")
        .arg(port, user);
}
inline const QString NotSeenFromHere =
    QStringLiteral("Not seen from here, since the check opens nothing: whether the scanner is in reach, and a program "
                   "that has the port open without a lock file (such as cat).");

// why: one of the Why phrases of a Bluetooth port.
inline QString reasonBluetoothUnreachable(const QString &port, const QString &why)
{
    // why: fills the text after the colon, for example "its port COM 3 cannot be reached: "
    // followed by the phrase.
    return QStringLiteral("its port %1 cannot be reached: %2").arg(port, why);
}

inline QString reasonDravonWaits(const QString &port)
{
    // Dravon holding its port is given as a reason a download could not start.
    return QStringLiteral("Dravon already holds its port %1, waiting for the scanner or downloading from it").arg(port);
}

inline QString reasonProfileHeld(const QString &port)
{
    return QStringLiteral("another program uses the Bluetooth serial profile, which its port %1 needs").arg(port);
}

inline QString readyBluetooth(const QString &port)
{
    // The Bluetooth counterpart of ready: pairing, SPP and the adapter take the place of the
    // device file checks.
    return QStringLiteral("A download could start: Dravon's port %1 is paired, offers SPP, its adapter is on and no "
                          "program of the suite holds it.")
        .arg(port);
}
inline const QString NotSeenOverBluetooth =
    QStringLiteral("Not seen from here, since the check connects to nothing: whether the scanner is in reach (Dravon "
                   "waits until it is), and a program outside the suite that uses the Bluetooth serial profile.");

// reason: one of the reason phrases above. For example, reasonPortHeld("COM 3") gives "Dravon
// could not start a download: another program holds its port COM 3."
inline QString notReady(const QString &reason)
{
    return QStringLiteral("Dravon could not start a download: %1.").arg(reason);
}

} // namespace CheckMessages
