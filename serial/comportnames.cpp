// SPDX-License-Identifier: GPL-3.0-or-later

#include "comportnames.h"

#include "bluetoothmessages.h"
#include "bluezdirectory.h"
#include "portmap.h"
#include "scannerlist.h"
#include "serialport.h"

// Builds one label per COM number from 1 to count, so index i describes COM i+1: a Bluetooth entry
// of ports.conf gives the scanner text, an existing device its device name, anything else an empty
// string that keeps the positions.
QStringList ComPortNames::names(int count)
{
    const QList<int> present = SerialPort::presentPortNumbers();
    const PortMap map = PortMap::load();
    // Until the directory exists, the rows come from an empty object set marked unavailable, so a
    // scanner's name is still unknown on the first call that meets a Bluetooth entry.
    const QList<ScannerRow> rows =
        m_scanners ? scannerRows(m_scanners->objects(), map, m_scanners->isAvailable()) : scannerRows({}, map, false);
    QStringList names;
    for (int number = 1; number <= count; ++number) {
        const auto target = map.target(number);
        if (target && target->isBluetooth()) {
            // The directory is created on the first Bluetooth entry only, and its changed() is
            // passed on so that the list can ask for the names again.
            if (!m_scanners) {
                m_scanners = new BluezDirectory(this);
                connect(m_scanners, &BluezDirectory::changed, this, &ComPortNames::changed);
                m_scanners->start();
            }
            BluetoothFacts scanner;
            scanner.address = target->value;
            if (const ScannerRow *row = rowForNumber(rows, number))
                scanner.name = row->name;
            names << BluetoothMessages::scanner(scanner);
        } else if (present.contains(number)) {
            names << SerialPort::deviceNameFor(number);
        } else {
            names << QString();
        }
    }
    return names;
}
