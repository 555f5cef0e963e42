// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a COM number stands for: a device file (a bound link, a USB cradle) or a paired scanner by its Bluetooth
// address, reached through bluetoothd.
struct PortTarget
{
    enum class Kind { Device, Bluetooth };
    Kind kind = Kind::Device;
    // The device's path, or the address in upper case ("00:11:22:33:44:55").
    QString value;

    bool isBluetooth() const { return kind == Kind::Bluetooth; }
    // A Bluetooth address (any case) or an absolute device path; nullopt for anything else.
    static std::optional<PortTarget> fromText(QStringView text);
    bool operator==(const PortTarget &other) const = default;
};

struct PortMapEntry
{
    int number = 0;
    PortTarget target;
    QString file;
    int line = 0; // from 1
};

// A line of ports.conf that is passed over. Never fatal: the set-up check names it.
struct PortMapProblem
{
    enum class Kind { Unreadable, NumberOutOfRange, Duplicate };
    Kind kind = Kind::Unreadable;
    QString file;
    int line = 0; // from 1
    QString text; // the line as written
};

// One ports.conf: "COM<n> = <address or path>" lines, '#' comments, blank lines. Keeps every line as it was, so
// that writing it back changes only the entries that were assigned or removed.
class PortMapFile
{
public:
    static constexpr int LastPort = 255;

    PortMapFile() = default;
    explicit PortMapFile(const QString &path) : m_path(path) {}
    // A missing file reads as an empty one; false (and read as empty) when it cannot be read, is no regular file or
    // is larger than a ports.conf can sensibly be (64 KiB).
    bool read(QString *error = nullptr);
    void parse(const QByteArray &bytes);

    QString path() const { return m_path; }
    std::optional<PortTarget> target(int number) const;
    QList<PortMapEntry> entries() const { return m_entries; }
    QList<PortMapProblem> problems() const { return m_problems; }

    // Sets the number's entry in place (its first line; later lines for the same number go), or adds a line.
    void assign(int number, const PortTarget &target);
    // Drops every line that assigns the number; false when there was none.
    bool remove(int number);
    QByteArray toBytes() const;
    // Writes a new file beside the old one and renames it over it; creates the folder when needed.
    bool write(QString *error = nullptr) const;

private:
    void reparse();

    QString m_path;
    QList<QByteArray> m_lines;
    QList<PortMapEntry> m_entries;
    QList<PortMapProblem> m_problems;
};

// The user's ports.conf over the site-wide ones: per COM number, the user's entry wins.
class PortMap
{
public:
    // $XDG_CONFIG_HOME/zorvalinex/ports.conf (default ~/.config).
    static QString userFilePath();
    // zorvalinex/ports.conf in each folder of $XDG_CONFIG_DIRS (default /etc/xdg), the first folder first.
    static QStringList siteFilePaths();
    // Reads all of them now.
    static PortMap load();
    static PortMap fromFiles(const PortMapFile &user, const QList<PortMapFile> &site);

    std::optional<PortTarget> target(int number) const;
    // The entries in force, one per number, ascending.
    QList<PortMapEntry> entries() const;
    QList<PortMapProblem> problems() const { return m_problems; }
    // Files that exist but could not be read, with the reason.
    QStringList unreadable() const { return m_unreadable; }

private:
    QList<PortMapEntry> m_entries; // the user's first, then each site file's
    QList<PortMapProblem> m_problems;
    QStringList m_unreadable;
};

// Which device or scanner COM n is: the ports.conf entry if there is one; else $SPP_PORTS_DIR/COMn when that is
// set; else the bound link /dev/rfcomm(n-1).
PortTarget resolvePort(int number);
PortTarget resolvePort(const PortMap &map, int number);
