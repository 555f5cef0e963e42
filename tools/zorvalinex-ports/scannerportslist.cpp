// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannerportslist.h"

#include "bluezdirectory.h"
#include "portmap.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

// Changes from bluetoothd are passed on as changed() unchanged; changes to ports.conf go through
// the lambda below.
ScannerPortsList::ScannerPortsList(QObject *parent)
    : QObject(parent), m_directory(new BluezDirectory(this)), m_portsFile(new QFileSystemWatcher(this))
{
    connect(m_directory, &BluezDirectory::changed, this, &ScannerPortsList::changed);
    // The watches are renewed before changed() is emitted, because a file replaced on write has
    // dropped out of the watcher.
    const auto portsFileChanged = [this] {
        watchPortsFile();
        Q_EMIT changed();
    };
    connect(m_portsFile, &QFileSystemWatcher::fileChanged, this, portsFileChanged);
    // A change to the folder also covers ports.conf being created for the first time, which no
    // watch on the file itself could report.
    connect(m_portsFile, &QFileSystemWatcher::directoryChanged, this, portsFileChanged);
}

void ScannerPortsList::start()
{
    watchPortsFile();
    m_directory->start();
}

QList<ScannerRow> ScannerPortsList::rows() const
{
    // ports.conf is loaded again on every call, so the rows reflect the file as it is at that
    // moment.
    return scannerRows(m_directory->objects(), PortMap::load(), m_directory->isAvailable());
}

bool ScannerPortsList::bluetoothMissing() const
{
    // Until bluetoothd's first answer, isLoaded is false, so bluetoothd does not count as missing
    // yet.
    return !m_directory->isAvailable() && m_directory->isLoaded();
}

void ScannerPortsList::watchPortsFile()
{
    // ports.conf is replaced whole when written, which ends a watch on the file itself: its folder is watched too,
    // and the file watched again.
    const QString file = PortMap::userFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    // A path that does not exist yet is skipped, and a path already watched is not added twice.
    if (QFileInfo::exists(folder) && !m_portsFile->directories().contains(folder))
        m_portsFile->addPath(folder);
    if (QFileInfo::exists(file) && !m_portsFile->files().contains(file))
        m_portsFile->addPath(file);
}
