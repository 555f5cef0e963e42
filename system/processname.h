// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The name a user knows a running process by ("TK4-MX", "minicom"), for texts that say who holds a port. Empty when
// the process has ended or its name cannot be read. procFolder is /proc but for tests.
QString programNameOf(qint64 pid, const QString &procFolder = QStringLiteral("/proc"));
