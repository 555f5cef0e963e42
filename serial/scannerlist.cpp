// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannerlist.h"

#include <QFileInfo>

#include <algorithm>

// Two passes build the rows: each paired device, matched to a ports.conf entry by an exact,
// case-sensitive comparison of the Bluetooth address; then each ports.conf entry that no paired
// device already accounts for.
QList<ScannerRow> scannerRows(const Bluez::Objects &objects, const PortMap &map, bool bluetoothAvailable)
{
    QList<ScannerRow> rows;
    const QList<PortMapEntry> entries = map.entries();
    for (const Bluez::Device &device : objects.pairedDevices()) {
        // comNumber stays 0 (none) when no entry names this address, and state keeps its default,
        // Paired.
        ScannerRow row{device.address, device.alias, device.offersSpp, device.connected, 0};
        // Only the first matching entry counts, so a device named under two numbers shows the
        // lower one, since entries() is ascending.
        const auto entry = std::find_if(entries.begin(), entries.end(), [&device](const PortMapEntry &e) {
            return e.target.isBluetooth() && e.target.value == device.address;
        });
        if (entry != entries.end())
            row.comNumber = entry->number;
        rows.append(row);
    }
    // Only the paired rows are sorted, because the second pass appends after this; stable_sort
    // keeps equal names in bluetoothd's order.
    std::stable_sort(rows.begin(), rows.end(), [](const ScannerRow &a, const ScannerRow &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    // A number whose scanner is not paired (any more) is still the user's to see, mend or take back.
    for (const PortMapEntry &entry : entries) {
        ScannerRow row;
        row.address = entry.target.value;
        row.comNumber = entry.number;
        if (entry.target.isBluetooth()) {
            const Bluez::Device *device = objects.device(entry.target.value);
            // A paired scanner already has its row from the first pass.
            if (device && device->paired)
                continue;
            row.name = device ? device->alias : QString();
            // Without bluetoothd's list a missing device proves nothing, so the state is Unknown
            // rather than NotPaired.
            row.state = bluetoothAvailable ? ScannerRow::State::NotPaired : ScannerRow::State::Unknown;
        } else {
            row.state = QFileInfo::exists(entry.target.value) ? ScannerRow::State::DevicePresent
                                                              : ScannerRow::State::DeviceMissing;
        }
        rows.append(row);
    }
    return rows;
}

// Returns a pointer into rows, valid only while that list lives unchanged; a number of 0 matches
// the first row that has no COM number.
const ScannerRow *rowForNumber(const QList<ScannerRow> &rows, int number)
{
    const auto row =
        std::find_if(rows.begin(), rows.end(), [number](const ScannerRow &r) { return r.comNumber == number; });
    return row == rows.end() ? nullptr : &*row;
}
