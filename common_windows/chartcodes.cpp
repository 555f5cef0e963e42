// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartcodes.h"

namespace {

enum Charts : unsigned { OnWizardCommands = 1, OnQuantity = 2, OnManagerCommands = 4 };

struct Row
{
    const char *caption;
    const char *payload;
    unsigned charts;
};

// Every code of every chart. A code shown on two charts is one row, so the two can never disagree.
//
// The command rows are PLACEHOLDERS: the scanner's own setting codes are printed in its manual and are not
// known here. Replace each "PLACEHOLDER-..." payload with the manual's code for that setting (README,
// "Setting barcodes"); the captions and the layout stay as they are.
constexpr Row codeTable[] = {
    {"Factory Default", "PLACEHOLDER-FACTORY-DEFAULT", OnManagerCommands},
    {"Default", "PLACEHOLDER-DEFAULT", OnWizardCommands},
    {"Bluetooth SPP", "PLACEHOLDER-BLUETOOTH-SPP", OnWizardCommands | OnManagerCommands},
    {"Pairing", "PLACEHOLDER-PAIRING", OnWizardCommands | OnManagerCommands},
    {"Real Time", "PLACEHOLDER-REAL-TIME", OnWizardCommands},
    {"Inventory", "PLACEHOLDER-INVENTORY", OnWizardCommands},

    // Quantity records: the scanner sends what it reads, and the download program groups "~n|" into a quantity.
    {"1", "~1|", OnQuantity},
    {"2", "~2|", OnQuantity},
    {"3", "~3|", OnQuantity},
    {"4", "~4|", OnQuantity},
    {"5", "~5|", OnQuantity},
    {"6", "~6|", OnQuantity},
    {"7", "~7|", OnQuantity},
    {"8", "~8|", OnQuantity},
    {"9", "~9|", OnQuantity},
    {"0", "~0|", OnQuantity},
    {".", "~.|", OnQuantity},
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

QList<ChartCode> chartCodes(Chart chart)
{
    QList<ChartCode> codes;
    for (const Row &row : codeTable) {
        if (row.charts & chartBit(chart))
            codes.append({QString::fromLatin1(row.caption), QByteArray(row.payload)});
    }
    return codes;
}

int chartColumns(Chart chart)
{
    // Quantity: the digits 1 to 6 over 7, 8, 9, 0 and the point, close to a keypad.
    return chart == Chart::Quantity ? 6 : int(chartCodes(chart).size());
}
