// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluez.h"
#include "portmap.h"

#include <QList>
#include <QString>

// The COM numbers as the programs' port lists show them: Scanner ports' table and its list verb, and the port lists
// of TK4-MX and Kestrum, which name the scanner behind a number from the same rows.
// One paired device, or one COM number of ports.conf whose device is not a paired one, as the window lists it.
struct ScannerRow
{
    enum class State { Paired, NotPaired, Unknown, DevicePresent, DeviceMissing };
    QString address; // or, for a device file, its path
    QString name;
    bool offersSpp = false;
    bool connected = false;
    int comNumber = 0; // 0: none
    State state = State::Paired;

    bool isDevice() const { return state == State::DevicePresent || state == State::DeviceMissing; }
};

// The paired devices, by name, each with the COM number ports.conf gives it; then every other COM number of
// ports.conf, by number, with the state of its device. bluetoothAvailable: whether objects is bluetoothd's list;
// without it nothing is known of the Bluetooth entries' scanners.
QList<ScannerRow> scannerRows(const Bluez::Objects &objects, const PortMap &map, bool bluetoothAvailable = true);

// The row of ports.conf's COM number, or nullptr.
const ScannerRow *rowForNumber(const QList<ScannerRow> &rows, int number);
