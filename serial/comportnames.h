// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QStringList>

class BluezDirectory;

// What a COM port list (TK4-MX's, Kestrum's) says of each number: the scanner ports.conf gives it, or the device
// that exists for it right now; empty for the rest. bluetoothd is asked only once ports.conf names a Bluetooth scanner,
// and the scanners' names come later with changed(). Here rather than in the list, so that no window asks bluetoothd
// itself.
class ComPortNames : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // For COM 1 to count, in order.
    QStringList names(int count);

Q_SIGNALS:
    // bluetoothd told of a change: the names may have changed.
    void changed();

private:
    BluezDirectory *m_scanners = nullptr;
};
