// SPDX-License-Identifier: GPL-3.0-or-later

#include "portlist.h"

#include "comportnames.h"

#include <QFont>

// The names object is a child of the list and goes with it; each change it reports re-marks the
// items.
PortList::PortList(QWidget *parent) : QComboBox(parent), m_names(new ComPortNames(this))
{
    connect(m_names, &ComPortNames::changed, this, &PortList::markPresentPorts);
}

void PortList::showPopup()
{
    // Marking again just before opening shows the ports present at that moment, even without a
    // change signal.
    markPresentPorts();
    QComboBox::showPopup();
}

void PortList::markPresentPorts()
{
    // One name is asked for each item, by index; an empty name clears the bold font and tooltip.
    const QStringList names = m_names->names(count());
    QFont bold = font();
    bold.setBold(true);
    for (int index = 0; index < count(); ++index) {
        const QString &name = names.at(index);
        setItemData(index, name.isEmpty() ? QVariant() : QVariant(bold), Qt::FontRole);
        setItemData(index, name.isEmpty() ? QVariant() : QVariant(name), Qt::ToolTipRole);
    }
}
