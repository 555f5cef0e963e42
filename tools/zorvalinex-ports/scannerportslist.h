// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scannerlist.h"

#include <QList>
#include <QObject>

class BluezDirectory;
class QFileSystemWatcher;

// What the window "Scanner ports" lists, kept current: the devices bluetoothd knows and the COM numbers of
// ports.conf, also when another program (zorvalinex-ports assign in a terminal) changes the file. Here rather than
// in the window, so that the window only shows rows and never asks bluetoothd itself.
class ScannerPortsList : public QObject
{
    Q_OBJECT
public:
    explicit ScannerPortsList(QObject *parent = nullptr);

    // Asks bluetoothd and watches ports.conf; the first rows come with changed().
    void start();
    // The rows as they are now, ports.conf read afresh.
    QList<ScannerRow> rows() const;
    // bluetoothd answered that it is not there, or there is no bus; false while its first answer is awaited.
    bool bluetoothMissing() const;

Q_SIGNALS:
    // bluetoothd told of a change, or ports.conf changed.
    void changed();

private:
    void watchPortsFile();

    BluezDirectory *m_directory = nullptr;
    QFileSystemWatcher *m_portsFile = nullptr;
};
