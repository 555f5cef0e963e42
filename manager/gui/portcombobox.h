// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QComboBox>

// The port list `Combo1`: Com1 to Com255, editable. Each time it opens, the entries whose device exists right now
// are shown in bold, so the operator sees which port is the scanner.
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
};
