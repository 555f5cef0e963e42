// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A list's bytes as a text box shows them: one character per byte. A text box keeps line ends as its own line
// breaks, so text read back from it has those as LF.
QString displayText(QByteArrayView bytes);
// Text the operator typed or edited, as bytes: each line break becomes CR LF, each character one byte, and a
// character beyond one byte becomes "?".
QByteArray typedBytes(QStringView text);
