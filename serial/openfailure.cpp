// SPDX-License-Identifier: GPL-3.0-or-later

#include "openfailure.h"

#include "bluetoothmessages.h"
#include "serialport.h"

QString openFailureDetail(const SerialPort &port)
{
    const QString device = port.device();
    // No default: a value not listed here leaves the switch and gets the generic text below.
    switch (port.openError()) {
    case SerialPort::OpenError::NoDevice:
        return QStringLiteral("Tried %1: it does not exist. Pair the scanner and bind it to this port "
                              "(rfcomm bind), or choose the port it is bound to.")
            .arg(device);
    case SerialPort::OpenError::Busy:
        // A holder is reported only when it is above zero; otherwise the message names no process.
        if (port.lockHolder() > 0)
            return QStringLiteral("Tried %1: it is busy with another program (process %2). Close that program and "
                                  "try again.")
                .arg(device)
                .arg(port.lockHolder());
        return QStringLiteral("Tried %1: it is busy with another program. Close that program and try again.")
            .arg(device);
    case SerialPort::OpenError::NoPermission:
        return QStringLiteral("Tried %1: this user has no permission to open it. Join the \"dialout\" group "
                              "(sudo adduser $USER dialout), then log out and in again.")
            .arg(device);
    // Every Bluetooth failure goes to the shared Bluetooth messages, together with what is known
    // of the scanner (address, name).
    case SerialPort::OpenError::BluetoothNotRunning:
    case SerialPort::OpenError::NoAdapter:
    case SerialPort::OpenError::AdapterOff:
    case SerialPort::OpenError::NotPaired:
    case SerialPort::OpenError::NoSppService:
    case SerialPort::OpenError::OutOfReach:
    case SerialPort::OpenError::ProfileTaken:
    case SerialPort::OpenError::BluetoothFailed:
    case SerialPort::OpenError::Stopped:
        return BluetoothMessages::openFailure(port.openError(), port.bluetoothFacts());
    // These have no advice of their own: they end in the device and the port's error text.
    case SerialPort::OpenError::None:
    case SerialPort::OpenError::BadSettings:
    case SerialPort::OpenError::BadPortNumber:
    case SerialPort::OpenError::DeviceError:
        break;
    }
    // Without a device there is nothing to prefix, so the error text stands alone.
    if (device.isEmpty())
        return port.errorText();
    return QStringLiteral("Tried %1: %2").arg(device, port.errorText());
}

QString setupCheckHint()
{
    return QStringLiteral("Run zorvalinex-check in a terminal to see what is wrong.");
}
