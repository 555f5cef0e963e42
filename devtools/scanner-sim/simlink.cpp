// SPDX-License-Identifier: GPL-3.0-or-later

#include "simlink.h"

#include <cerrno>
#include <cstring>

// errno is read only when this runs, so call it straight after the failing call, before anything
// else can change errno.
QString systemErrorText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}
