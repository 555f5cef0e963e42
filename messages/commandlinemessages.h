// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What --help says of the two options that every program of the suite answers alike; each program's own sentence
// of what it does lives in its messages header.
namespace CommandLineMessages {

inline const QString HelpOption = QStringLiteral("Shows this help and ends.");
inline const QString VersionOption = QStringLiteral("Shows the version and ends.");

} // namespace CommandLineMessages
