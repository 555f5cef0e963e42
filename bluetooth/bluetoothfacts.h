// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What the operator is told about a Bluetooth port that could not be opened, or is held by another program.
struct BluetoothFacts
{
    int portNumber = 0;
    QString address;    // the scanner's, as in ports.conf
    QString name;       // its Alias, once bluetoothd named it
    QString adapter;    // the adapter's Alias
    QString bluezError; // the D-Bus error behind a failure, and its text
    QString bluezMessage;
    qint64 holderPid = 0; // with a busy COM number: who holds it, 0 when unknown
    QString holderProgram;
    int holderPort = 0; // with a scanner held under another COM number: that number
};
