// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

// How Dravon reads the port and the separators of kovwiz.cfg. Plain functions, so that the set-up check reads the
// file exactly as the download program does without linking it.

// The BaudRate text followed by ",n,8,1", used as read.
QString portSettingsOf(const DownloadConfig &config);

// The leading number of ComPort from its fifth character on: "Com-12" gives 12, "COM1" gives 0.
int portNumberOf(const DownloadConfig &config);

// A separator field whose code lies outside 0..255: its name in kovwiz.cfg and its text as written there.
struct SeparatorCode
{
    const char *field;
    QByteArray text;
};

// Why RecordFormatter::prepareSeparators refuses the configuration: the separator fields whose code lies outside
// 0..255, in the file's order. Empty when every separator code is usable.
QList<SeparatorCode> outOfRangeSeparators(const DownloadConfig &config);

// The same in the operator's words (configmessages.h); empty when every separator code is usable.
QString separatorCodeFault(const DownloadConfig &config);
