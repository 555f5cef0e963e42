// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QComboBox>

class BluezDirectory;

// The port list `Combo1`: Com1 to Com255, editable. Each time it opens, the entries whose device exists right now
// and those that ports.conf gives to a Bluetooth scanner are shown in bold, so the operator sees which port is the
// scanner; a scanner's tooltip names it.
class PortComboBox : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int PortCount = 255;

    explicit PortComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    void markPresentPorts();
    // The port the box names: the entry picked, or an entry's text typed in; 0 when it names none.
    int chosenPortNumber() const;

private:
    // Asked only once ports.conf names a Bluetooth scanner; it fills in the scanners' names when they come.
    BluezDirectory *m_scanners = nullptr;
};
