// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartcodes.h"

#include "chartmessages.h"
#include "settingcodes.h"

namespace {

enum Charts : unsigned { OnWizardCommands = 1, OnQuantity = 2, OnManagerCommands = 4 };

struct Row
{
    const QString *caption; // a command code's; nullptr for a quantity code
    const char *key;        // a command code: its payload and symbology come from setting-codes.conf
    const char *payload;    // a quantity code: built in
    unsigned charts;
};

// Every code of every chart. A code shown on two charts is one row, so the two can never disagree.
//
// The command codes are the scanner's own, printed in its manual and not known here: the user writes them in
// setting-codes.conf, and a chart shows a code that is not set as a marked empty cell.
constexpr Row codeTable[] = {
    {&ChartMessages::FactoryDefaultCode, "factory-default", nullptr, OnManagerCommands},
    {&ChartMessages::DefaultCode, "default", nullptr, OnWizardCommands},
    {&ChartMessages::BluetoothSppCode, "bluetooth-spp", nullptr, OnWizardCommands | OnManagerCommands},
    {&ChartMessages::PairingCode, "pairing", nullptr, OnWizardCommands | OnManagerCommands},
    {&ChartMessages::RealTimeCode, "real-time", nullptr, OnWizardCommands},
    {&ChartMessages::InventoryCode, "inventory", nullptr, OnWizardCommands},

    // Quantity records: the scanner sends what it reads, and the download program groups "~n|" into a quantity.
    {nullptr, nullptr, "~1|", OnQuantity},
    {nullptr, nullptr, "~2|", OnQuantity},
    {nullptr, nullptr, "~3|", OnQuantity},
    {nullptr, nullptr, "~4|", OnQuantity},
    {nullptr, nullptr, "~5|", OnQuantity},
    {nullptr, nullptr, "~6|", OnQuantity},
    {nullptr, nullptr, "~7|", OnQuantity},
    {nullptr, nullptr, "~8|", OnQuantity},
    {nullptr, nullptr, "~9|", OnQuantity},
    {nullptr, nullptr, "~0|", OnQuantity},
    {nullptr, nullptr, "~.|", OnQuantity},
};

// A quantity code is captioned with the character it stands for: "~7|" is the 7.
QString captionOf(const Row &row)
{
    return row.caption ? *row.caption : QString(QLatin1Char(row.payload[1]));
}

unsigned chartBit(Chart chart)
{
    switch (chart) {
    case Chart::WizardCommands:
        return OnWizardCommands;
    case Chart::Quantity:
        return OnQuantity;
    case Chart::ManagerCommands:
        return OnManagerCommands;
    }
    return 0;
}

} // namespace

QList<ChartCode> chartCodes(Chart chart, const SettingCodes &settings)
{
    QList<ChartCode> codes;
    for (const Row &row : codeTable) {
        if (!(row.charts & chartBit(chart)))
            continue;
        ChartCode code{captionOf(row), {}, {}, Symbology::QrCode};
        if (row.key) {
            code.key = QString::fromLatin1(row.key);
            if (const std::optional<SettingCode> set = settings.code(code.key)) {
                code.payload = set->payload;
                code.symbology = set->symbology;
            }
        } else {
            code.payload = QByteArray(row.payload);
        }
        codes.append(code);
    }
    return codes;
}

int chartColumns(Chart chart)
{
    // Quantity: the digits 1 to 6 over 7, 8, 9, 0 and the point, close to a keypad.
    return chart == Chart::Quantity ? 6 : int(chartCodes(chart, SettingCodes()).size());
}

QStringList settingCodeKeys()
{
    QStringList keys;
    for (const Row &row : codeTable) {
        if (row.key)
            keys << QString::fromLatin1(row.key);
    }
    return keys;
}

QString settingCodeCaption(const QString &key)
{
    for (const Row &row : codeTable) {
        if (row.key && key == QLatin1String(row.key))
            return captionOf(row);
    }
    return {};
}
