// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The ModemManager section: whether ModemManager keeps off the scanner ports.
namespace CheckMessages {

// A fixed sentence with no placeholder, for when ModemManager is not running at all, so there is
// no udev mark to look for.
inline const QString ModemManagerOff =
    QStringLiteral("ModemManager is not running, so nothing probes new serial ports.");

// The ports are joined with ", " into the one %1, so ["/dev/rfcomm0", "/dev/rfcomm1"] reads "may
// probe /dev/rfcomm0, /dev/rfcomm1: when a port appears". The sentence speaks of "the port" in the
// singular whatever the count.
inline QString modemManagerProbes(const QStringList &ports)
{
    return QStringLiteral("ModemManager is running and may probe %1: when a port appears it opens it and sends modem "
                          "commands, which the scanner does not understand, and meanwhile the port is taken. The "
                          "port does not carry ID_MM_DEVICE_IGNORE=1.")
        .arg(ports.join(QStringLiteral(", ")));
}

// Uses the same joining of ports as modemManagerProbes. This is the case where the udev property
// that tells ModemManager to ignore the device is present.
inline QString modemManagerKeptOff(const QStringList &ports)
{
    return QStringLiteral("ModemManager is running and leaves %1 alone (ID_MM_DEVICE_IGNORE=1).")
        .arg(ports.join(QStringLiteral(", ")));
}

// The second way a port is left alone: udev never offers it to ModemManager as a candidate, so no
// ignore mark is needed.
inline QString modemManagerNotOffered(const QStringList &ports)
{
    return QStringLiteral("ModemManager is running and leaves %1 alone: udev does not mark it as a modem candidate (no "
                          "ID_MM_CANDIDATE=1).")
        .arg(ports.join(QStringLiteral(", ")));
}

// Covers the case where ModemManager runs but no scanner port exists yet, so there is nothing to
// test.
inline const QString ModemManagerNoPortYet =
    QStringLiteral("ModemManager is running; once a port exists, this check tells whether it keeps off it.");

// ruleName: the udev rule's file name; quotedLines: its lines without comments, each in single quotes;
// installedRule: the installed copy of the rule, empty when the check runs from a build tree.
inline QStringList udevRuleFix(const QString &ruleName, const QString &quotedLines, const QString &installedRule)
{
    // The fix lines come in order: sentences, then lines that begin with two blanks, which
    // formatReport prints as commands without wrapping. printf gets one argument per quoted line
    // and writes each with a newline, and tee puts the result under /etc/udev/rules.d. The cradle
    // hint names installedRule when it is given, and the docs/examples copy when it is empty.
    return {
        QStringLiteral("Install the suite's udev rule (%1), which keeps ModemManager off the scanner's ports, then "
                       "bind the scanner again:")
            .arg(ruleName),
        QStringLiteral("  printf '%s\\n' %1 | sudo tee /etc/udev/rules.d/%2").arg(quotedLines, ruleName),
        QStringLiteral("  sudo udevadm control --reload"),
        installedRule.isEmpty()
            ? QStringLiteral("For a USB cradle the rule needs the cradle's ids: see %1 in the suite's docs/examples.")
                  .arg(ruleName)
            : QStringLiteral("For a USB cradle the rule needs the cradle's ids: see %1.").arg(installedRule),
        QStringLiteral("Or, when no modem is used on this computer:"),
        QStringLiteral("  sudo systemctl disable --now ModemManager"),
    };
}

} // namespace CheckMessages
