// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QComboBox>

class ComPortNames;

// A list of the COM ports whose entry i is COM i+1, as TK4-MX's and Kestrum's are. Each time it opens, the entries
// whose device exists right now and those that ports.conf gives to a Bluetooth scanner are shown in bold, so the
// operator sees which port is the scanner; the tooltip names the device or the scanner. The entries' texts stay
// as they are.
class PortList : public QComboBox
{
    Q_OBJECT
public:
    explicit PortList(QWidget *parent = nullptr);

    void showPopup() override;
    void markPresentPorts();

private:
    ComPortNames *m_names;
};
