// SPDX-License-Identifier: GPL-3.0-or-later

#include "portlist.h"

#include "bluetoothmessages.h"
#include "bluezdirectory.h"
#include "portmap.h"
#include "scannerlist.h"
#include "serialport.h"

#include <QFont>

PortList::PortList(QWidget *parent) : QComboBox(parent) {}

void PortList::showPopup()
{
    markPresentPorts();
    QComboBox::showPopup();
}

void PortList::markPresentPorts()
{
    const QList<int> present = SerialPort::presentPortNumbers();
    const PortMap map = PortMap::load();
    const QList<ScannerRow> rows =
        m_scanners ? scannerRows(m_scanners->objects(), map, m_scanners->isAvailable()) : scannerRows({}, map, false);
    QFont bold = font();
    bold.setBold(true);
    for (int index = 0; index < count(); ++index) {
        const int number = index + 1;
        const auto target = map.target(number);
        QVariant tip;
        if (target && target->isBluetooth()) {
            if (!m_scanners) {
                m_scanners = new BluezDirectory(this);
                connect(m_scanners, &BluezDirectory::changed, this, &PortList::markPresentPorts);
                m_scanners->start();
            }
            BluetoothFacts scanner;
            scanner.address = target->value;
            if (const ScannerRow *row = rowForNumber(rows, number))
                scanner.name = row->name;
            tip = BluetoothMessages::scanner(scanner);
        } else if (present.contains(number)) {
            tip = SerialPort::deviceNameFor(number);
        }
        setItemData(index, tip.isValid() ? QVariant(bold) : QVariant(), Qt::FontRole);
        setItemData(index, tip, Qt::ToolTipRole);
    }
}
