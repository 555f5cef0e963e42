// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Joins a code record and the quantity records ("~4|") that follow it into one text "code;quantity".
// A line can only be given once the next code record, or the end of the download, shows that no more
// quantity records follow.
class QuantityGrouper
{
public:
    static bool isQuantityRecord(QByteArrayView record)
    {
        return record.size() == 3 && record[0] == '~' && record[2] == '|';
    }

    // The text of the previous code's line when this record closes it, else nothing.
    std::optional<QByteArray> addRecord(QByteArrayView record);
    bool hasPendingCode() const { return m_pendingCode.has_value(); }
    // The last pending code's text; nothing when no code record ever arrived.
    std::optional<QByteArray> finish();

private:
    QByteArray takePendingLine();

    std::optional<QByteArray> m_pendingCode;
    QByteArray m_quantity;
};
