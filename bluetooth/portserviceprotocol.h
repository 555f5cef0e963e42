// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The session's port service on D-Bus, in one place: its names, calls, answers and lifetime, for the service
// (PortService), its client (PortServiceClient) and those who only read it (the set-up check, the tests).
//
// Bus name org.zorvalinex.Ports1 on the session bus, object /org/zorvalinex/Ports1, interface org.zorvalinex.Ports1.
// Started by D-Bus activation (zorvalinex-ports --serve), or by a program of the suite when the bus cannot.
//
//   Claim(u port, s address) -> a{sv}   takes COM port (1-255) for the caller, for the scanner at address: reads
//                                       bluetoothd's objects, registers the SPP profile, locks the number.
//   Connect(u port) -> a{sv}            asks bluetoothd for the claimed port's link; a Connect sent before the last
//                                       one was answered answers that one "Stopped".
//   TakeLink(u port) -> h               the connected socket, once; error NoLinkError when there is none.
//   Release(u port)                     gives the number back; the service asks bluetoothd to let go of the link.
//   Holders() -> as                     every held number, one Holding::toLine() each, for the set-up check.
//   signal LinkEnded(u port)            bluetoothd ended the port's link, or left the bus.
//
// Claim and Connect answer a map: Key::Failure is a Bluez::failureName ("None" on success), Key::Text the reason in
// words, and the scanner's facts under the other keys. A caller that leaves the bus frees its numbers and links at
// once; a caller the bus cannot name a process for is refused. One scanner has one COM number: a Claim for a scanner
// held under another number is refused "ScannerTaken", naming that number. The service ends about a minute after the
// last number was released; it gives its name up first, so that a Claim sent in that moment starts a new one.
namespace PortServiceProtocol {

inline const QString ServiceName = QStringLiteral("org.zorvalinex.Ports1");
inline const QString ObjectPath = QStringLiteral("/org/zorvalinex/Ports1");
// The same as the bus name; PortService's Q_CLASSINFO spells it out, as moc needs a literal.
inline const QString Interface = ServiceName;

inline const QString Claim = QStringLiteral("Claim");
inline const QString Connect = QStringLiteral("Connect");
inline const QString TakeLink = QStringLiteral("TakeLink");
inline const QString Release = QStringLiteral("Release");
inline const QString Holders = QStringLiteral("Holders");
inline const QString LinkEnded = QStringLiteral("LinkEnded");
inline const QString NoLinkError = QStringLiteral("org.zorvalinex.Ports1.Error.NoLink");

// The COM numbers there are.
inline constexpr uint MinPort = 1;
inline constexpr uint MaxPort = 255;

// The keys of Claim's and Connect's answer.
namespace Key {
inline const QString Failure = QStringLiteral("failure");
inline const QString Text = QStringLiteral("text");
inline const QString Name = QStringLiteral("name");
inline const QString Adapter = QStringLiteral("adapter");
inline const QString BluezError = QStringLiteral("bluezError");
inline const QString BluezMessage = QStringLiteral("bluezMessage");
inline const QString HolderPid = QStringLiteral("holderPid");
inline const QString HolderProgram = QStringLiteral("holderProgram");
inline const QString HolderPort = QStringLiteral("holderPort");
} // namespace Key

// One held COM number, as Holders() tells it: "port<TAB>address<TAB>pid<TAB>program<TAB>linked|waiting".
struct Holding
{
    int port = 0;
    QString address;
    qint64 pid = 0;
    QString program;
    bool linked = false;

    QString toLine() const
    {
        return QStringLiteral("%1\t%2\t%3\t%4\t%5")
            .arg(port)
            .arg(address)
            .arg(pid)
            .arg(program, linked ? QStringLiteral("linked") : QStringLiteral("waiting"));
    }
    static std::optional<Holding> fromLine(const QString &line)
    {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5)
            return std::nullopt;
        return Holding{fields[0].toInt(), fields[1], fields[2].toLongLong(), fields[3],
                       fields[4] == QLatin1String("linked")};
    }
};

} // namespace PortServiceProtocol
