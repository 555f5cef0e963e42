// SPDX-License-Identifier: GPL-3.0-or-later

#include "portnaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

PortNaming PortNaming::fromEnvironment()
{
    const QByteArray dir = qgetenv("SPP_PORTS_DIR");
    if (!dir.isEmpty())
        return portsFolder(QFile::decodeName(dir));
    return rfcomm(QStringLiteral("/dev"));
}

PortNaming PortNaming::rfcomm(const QString &devFolder)
{
    return PortNaming(devFolder, QStringLiteral("rfcomm"), 1);
}

PortNaming PortNaming::portsFolder(const QString &folder)
{
    return PortNaming(folder, QStringLiteral("COM"), 0);
}

QString PortNaming::deviceFor(int portNumber) const
{
    return m_folder + QLatin1Char('/') + m_prefix + QString::number(portNumber - m_offset);
}

QList<int> PortNaming::presentPortNumbers() const
{
    // One directory listing, not 255 stat calls: the list is refreshed each time a port list opens.
    QList<int> numbers;
    const QStringList names =
        QDir(m_folder).entryList({m_prefix + QLatin1Char('*')}, QDir::System | QDir::Files | QDir::CaseSensitive);
    for (const QString &name : names) {
        bool ok = false;
        const QStringView digits = QStringView(name).mid(m_prefix.size());
        const int number = digits.toInt(&ok) + m_offset;
        // "COM01" or "COM+1" would name a device that deviceFor never opens.
        if (!ok || number < 1 || number > 255 || digits != QString::number(number - m_offset))
            continue;
        // A link left behind by a simulator or udev that points nowhere is no device.
        if (QFileInfo::exists(m_folder + QLatin1Char('/') + name))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
