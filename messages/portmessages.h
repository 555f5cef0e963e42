// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothmessages.h"

#include <QString>

// The operator's words for a serial port that could not be opened. The serial library reports only codes and facts
// (the OpenError, the device tried, the lock holder's process, the system's error text); every program and tool
// that opens a port shows them through here, so that they all say the same.
namespace PortMessages {

// The last line of every connection error: where the set-up check tells what is wrong. The desktop's way first, for a
// user who has no terminal open; the command stays for scripts and terminals.
inline const QString RunCheck = QStringLiteral(
    "Open Scanner ports and press Check set-up to see what is wrong (or run zorvalinex-check in a terminal).");

inline QString noDevice(const QString &device)
{
    return QStringLiteral("Tried %1: it does not exist. Pair the scanner and bind it to this port "
                          "(rfcomm bind), or choose the port it is bound to.")
        .arg(device);
}

// The port as the user chose it: "COM3", with the device when it is one ("COM1 (/dev/rfcomm0)"); a Bluetooth
// scanner's address tells the user nothing here.
inline QString portTried(int portNumber, const QString &device)
{
    if (portNumber < 1)
        return device;
    if (device.startsWith(QLatin1Char('/')))
        return QStringLiteral("COM%1 (%2)").arg(QString::number(portNumber), device);
    return QStringLiteral("COM%1").arg(portNumber);
}

// holder: the process named in the port's (or COM number's) lock file, 0 when none is known; program: its name as
// the user knows it, empty when unknown. The program first, the process number as the detail.
inline QString busy(int portNumber, const QString &device, qint64 holder, const QString &program)
{
    const QString port = portTried(portNumber, device);
    if (holder > 0 && !program.isEmpty())
        return QStringLiteral("%1 is busy with %2 (process %3). Close %2 and try again.")
            .arg(port, program, QString::number(holder));
    if (holder > 0)
        return QStringLiteral("%1 is busy with another program (process %2). Close that program and try again.")
            .arg(port, QString::number(holder));
    return QStringLiteral("%1 is busy with another program. Close that program and try again.").arg(port);
}

inline QString noPermission(const QString &device)
{
    return QStringLiteral("Tried %1: this user has no permission to open it. Join the \"dialout\" group "
                          "(sudo adduser $USER dialout), then log out and in again.")
        .arg(device);
}

// Any other failure: the device and the serial library's own words for it.
inline QString otherFailure(const QString &device, const QString &errorText)
{
    if (device.isEmpty())
        return errorText;
    return QStringLiteral("Tried %1: %2").arg(device, errorText);
}

// Why the port could not be opened: the device tried, what stands in the way and what to do about it. Port is
// SerialPort, or anything that reports the same facts; a template, so that this header needs nothing but Qt Core.
template <typename Port> QString openFailure(const Port &port)
{
    using Error = typename Port::OpenError;
    switch (port.openError()) {
    case Error::NoDevice:
        return noDevice(port.device());
    case Error::Busy:
        return busy(port.portNumber(), port.device(), port.lockHolder(), port.lockHolderProgram());
    case Error::NoPermission:
        return noPermission(port.device());
    case Error::BluetoothNotRunning:
    case Error::BluetoothNotAnswering:
    case Error::NoAdapter:
    case Error::AdapterOff:
    case Error::NotPaired:
    case Error::NoSppService:
    case Error::OutOfReach:
    case Error::ConnectionBusy:
    case Error::AttemptFailed:
    case Error::BluetoothStarting:
    case Error::UnknownLink:
    case Error::KeyMissing:
    case Error::ScannerTaken:
    case Error::ProfileTaken:
    case Error::BluetoothFailed:
    case Error::Stopped:
        return BluetoothMessages::openFailure(port.openError(), port.bluetoothFacts());
    default:
        break;
    }
    return otherFailure(port.device(), port.errorText());
}

} // namespace PortMessages
