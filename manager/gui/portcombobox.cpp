// SPDX-License-Identifier: GPL-3.0-or-later

#include "portcombobox.h"

#include "bluetoothmessages.h"
#include "bluezdirectory.h"
#include "managersession.h"
#include "portmap.h"
#include "serialport.h"

#include <QFont>

PortComboBox::PortComboBox(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("Combo1"));
    setEditable(true);
    // Typed text never becomes an entry: the list is the 255 ports.
    setInsertPolicy(QComboBox::NoInsert);
    QStringList entries;
    entries.reserve(PortCount);
    for (int number = 1; number <= PortCount; ++number)
        entries.append(comPortEntry(number));
    addItems(entries);
    setCurrentIndex(0);
}

void PortComboBox::showPopup()
{
    markPresentPorts();
    QComboBox::showPopup();
}

void PortComboBox::markPresentPorts()
{
    const QList<int> present = SerialPort::presentPortNumbers();
    const PortMap map = PortMap::load();
    QFont bold = font();
    bold.setBold(true);
    for (int index = 0; index < count(); ++index) {
        const int number = index + 1;
        const auto target = map.target(number);
        QVariant tip;
        if (target && target->isBluetooth()) {
            if (!m_scanners) {
                m_scanners = new BluezDirectory(this);
                connect(m_scanners, &BluezDirectory::changed, this, &PortComboBox::markPresentPorts);
                m_scanners->start();
            }
            BluetoothFacts scanner;
            scanner.address = target->value;
            if (const Bluez::Device *device = m_scanners->objects().device(target->value))
                scanner.name = device->alias;
            tip = BluetoothMessages::scanner(scanner);
        } else if (present.contains(number)) {
            tip = SerialPort::deviceNameFor(number);
        }
        setItemData(index, tip.isValid() ? QVariant(bold) : QVariant(), Qt::FontRole);
        setItemData(index, tip, Qt::ToolTipRole);
    }
}

int PortComboBox::chosenPortNumber() const
{
    return comPortNumber(currentText());
}
