// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "portlist.h"

// The port list `Combo1`: Com1 to Com255, editable, the present ports and the scanners marked as PortList marks
// them.
class PortComboBox : public PortList
{
    Q_OBJECT
public:
    static constexpr int PortCount = 255;

    explicit PortComboBox(QWidget *parent = nullptr);

    // The port the box names: the entry picked, or an entry's text typed in; 0 when it names none.
    int chosenPortNumber() const;
};
