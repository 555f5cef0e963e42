// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

// How COM port numbers map to device files: COM n is <folder>/COMn in a ports folder (SPP_PORTS_DIR: simulators,
// USB cradles linked in by hand), else the bound Bluetooth link <folder>/rfcomm(n-1) below /dev.
class PortNaming
{
public:
    // The naming the programs use: $SPP_PORTS_DIR when set, else /dev.
    static PortNaming fromEnvironment();
    // rfcomm(n-1) in this folder (normally /dev).
    static PortNaming rfcomm(const QString &devFolder);
    // COMn in this folder.
    static PortNaming portsFolder(const QString &folder);

    QString deviceFor(int portNumber) const;
    // COM numbers 1 to 255 whose device exists right now, ascending.
    QList<int> presentPortNumbers() const;

    QString folder() const { return m_folder; }
    bool isPortsFolder() const { return m_offset == 0; }
    // The device files looked for, as a shell pattern for messages: "/dev/rfcomm*".
    QString pattern() const { return m_folder + QLatin1Char('/') + m_prefix + QLatin1Char('*'); }

private:
    PortNaming(const QString &folder, const QString &prefix, int offset)
        : m_folder(folder), m_prefix(prefix), m_offset(offset)
    {}

    QString m_folder;
    QString m_prefix;
    int m_offset;
};
