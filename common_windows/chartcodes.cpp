// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartcodes.h"

#include "settingcodes.h"

namespace {

enum Charts : unsigned { OnWizardCommands = 1, OnQuantity = 2, OnManagerCommands = 4 };

struct Row
{
    const char *caption;
    const char *key;     // a command code: its payload and symbology come from setting-codes.conf
    const char *payload; // a quantity code: built in
    unsigned charts;
};

// Every code of every chart. A code shown on two charts is one row, so the two can never disagree.
//
// The command codes are the scanner's own, printed in its manual and not known here: the user writes them in
// setting-codes.conf, and a chart shows a code that is not set as a marked empty cell.
constexpr Row codeTable[] = {
    {"Factory Default", "factory-default", nullptr, OnManagerCommands},
    {"Default", "default", nullptr, OnWizardCommands},
    {"Bluetooth SPP", "bluetooth-spp", nullptr, OnWizardCommands | OnManagerCommands},
    {"Pairing", "pairing", nullptr, OnWizardCommands | OnManagerCommands},
    {"Real Time", "real-time", nullptr, OnWizardCommands},
    {"Inventory", "inventory", nullptr, OnWizardCommands},

    // Quantity records: the scanner sends what it reads, and the download program groups "~n|" into a quantity.
    {"1", nullptr, "~1|", OnQuantity},
    {"2", nullptr, "~2|", OnQuantity},
    {"3", nullptr, "~3|", OnQuantity},
    {"4", nullptr, "~4|", OnQuantity},
    {"5", nullptr, "~5|", OnQuantity},
    {"6", nullptr, "~6|", OnQuantity},
    {"7", nullptr, "~7|", OnQuantity},
    {"8", nullptr, "~8|", OnQuantity},
    {"9", nullptr, "~9|", OnQuantity},
    {"0", nullptr, "~0|", OnQuantity},
    {".", nullptr, "~.|", OnQuantity},
};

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
        ChartCode code{QString::fromLatin1(row.caption), {}, {}, Symbology::QrCode};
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
            return QString::fromLatin1(row.caption);
    }
    return {};
}
