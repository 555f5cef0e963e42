// SPDX-License-Identifier: GPL-3.0-or-later

#include "portcombobox.h"

#include "managersession.h"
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
    QFont bold = font();
    bold.setBold(true);
    for (int index = 0; index < count(); ++index) {
        const int number = index + 1;
        const bool exists = present.contains(number);
        setItemData(index, exists ? QVariant(bold) : QVariant(), Qt::FontRole);
        setItemData(index, exists ? QVariant(SerialPort::deviceNameFor(number)) : QVariant(), Qt::ToolTipRole);
    }
}

int PortComboBox::chosenPortNumber() const
{
    return comPortNumber(currentText());
}
