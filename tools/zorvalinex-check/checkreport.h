// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One line of the report: how one thing stands, in plain words, and what to do about it.
struct Finding
{
    // Note: worth knowing, but in the way of no download (what matters only when printing the barcode charts).
    enum class Level { Ok, Note, Warning, Problem };
    Level level = Level::Ok;
    QString text;
    // Shown indented under the text. Lines that begin with a blank are commands to copy: never wrapped.
    QStringList fix;
};

// The exit status: 0 only when a download could start; otherwise the first obstacle Dravon would meet.
enum class CheckStatus : int {
    Ready = 0,            // Dravon's port exists, this user may open it and no running program holds it
    SettingsUnusable = 1, // the settings stop Dravon before any port: BaudRate, ComPort or a separator code
    PortMissing = 2,      // Dravon's port does not exist, or is no serial device
    NoPermission = 3,     // this user may not open Dravon's port
    PortHeld = 4,         // a lock file of another program holds Dravon's port
    BadCommandLine = 5,
};

struct CheckReport
{
    struct Section
    {
        QString title;
        QList<Finding> findings;
    };
    QList<Section> sections;
    CheckStatus status = CheckStatus::Ready;

    QList<Finding> findings() const;
    // The plain-words verdict of the last section: whether a download could start, or the first obstacle. A
    // window shows it above the report; empty when the report has none.
    Finding verdict() const;
};

// The report as text: one line per finding, its level first, the fix indented under it, long lines wrapped at
// width. With colour, the levels are coloured for a terminal.
QString formatReport(const CheckReport &report, int width = 100, bool colour = false);
