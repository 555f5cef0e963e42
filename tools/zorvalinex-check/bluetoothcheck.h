// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "checkreport.h"
#include "systemview.h"

namespace SetupChecks {

// What stands between Dravon and its Bluetooth scanner, as far as reading can tell. What only a connection would
// tell (the scanner out of reach, the profile held by a program outside the suite) is not among them.
enum class BluetoothObstacle {
    None,
    NotRunning,
    NoSystemBus,
    NoAnswer,
    NoAdapter,
    AdapterOff,
    NotPaired,
    NoSppService,
    ComNumberHeld, // another program of the suite holds the COM number (its COM<n>.lock)
    DravonWaits,   // a Dravon already started holds the COM number: it waits for the scanner, or downloads from it
    ProfileHeld,   // another program of the suite holds a Bluetooth COM number, and with it the SPP profile
};

struct BluetoothResult
{
    CheckReport::Section section;
    BluetoothObstacle obstacle = BluetoothObstacle::None; // of Dravon's port, when it is a Bluetooth scanner
    CheckStatus status = CheckStatus::Ready;              // of Dravon's port, when it is a Bluetooth scanner
};

// bluetoothd, its adapters and paired devices (from view.bluetooth), each COM number that ports.conf gives and each
// of its lines that is passed over (view.portMap), and what Dravon's port (0: none) is. Only reads: it connects to
// nothing and takes no COM number's lock, but reads the lock files to name a holder.
BluetoothResult checkBluetooth(const SystemView &view, int dravonPort);

// The obstacle in the words that the programs' own reasons use ("bluetoothd is not running", "... is not paired").
QString bluetoothReason(BluetoothObstacle obstacle, const QString &address);

} // namespace SetupChecks
