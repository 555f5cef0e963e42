// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartsymbol.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class SettingCodes;

// The three barcode charts: the wizard's command chart (SOUNDc), its quantity chart (SOUNDf) and the
// manager's command chart (SOUND).
enum class Chart { WizardCommands, Quantity, ManagerCommands };

struct ChartCode
{
    QString caption;    // printed under the code
    QString key;        // its name in setting-codes.conf; empty for the suite's own quantity codes
    QByteArray payload; // the bytes the scanner reads from the code; empty while the code is not set
    Symbology symbology = Symbology::QrCode;

    bool isSet() const { return !payload.isEmpty(); }
};

// The codes of a chart in reading order, left to right and top to bottom: the command codes as the setting files
// give them, the quantity codes built in.
QList<ChartCode> chartCodes(Chart chart, const SettingCodes &settings);

// How many codes a chart puts side by side in a row.
int chartColumns(Chart chart);

// The command codes' names in setting-codes.conf, in chart order; each names one code, shown on one chart or two.
QStringList settingCodeKeys();
// The caption a command code has on the charts.
QString settingCodeCaption(const QString &key);
