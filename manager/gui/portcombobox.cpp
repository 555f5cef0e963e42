// SPDX-License-Identifier: GPL-3.0-or-later

#include "portcombobox.h"

#include "managersession.h"

PortComboBox::PortComboBox(QWidget *parent) : PortList(parent)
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

int PortComboBox::chosenPortNumber() const
{
    return comPortNumber(currentText());
}
