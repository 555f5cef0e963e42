// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The three barcode charts: the wizard's command chart (SOUNDc), its quantity chart (SOUNDf) and the
// manager's command chart (SOUND).
enum class Chart { WizardCommands, Quantity, ManagerCommands };

struct ChartCode
{
    QString caption;    // printed under the code
    QByteArray payload; // the bytes the scanner reads from the code
};

// The codes of a chart in reading order, left to right and top to bottom.
QList<ChartCode> chartCodes(Chart chart);

// How many codes a chart puts side by side in a row.
int chartColumns(Chart chart);
