// SPDX-License-Identifier: GPL-3.0-or-later

#include "quantitygrouper.h"

std::optional<QByteArray> QuantityGrouper::addRecord(QByteArrayView record)
{
    // The very first record is a code whatever it holds: a quantity needs a code to belong to.
    if (m_pendingCode && isQuantityRecord(record)) {
        m_quantity.append(record[1]);
        return std::nullopt;
    }
    std::optional<QByteArray> line;
    if (m_pendingCode)
        line = takePendingLine();
    m_pendingCode = record.toByteArray();
    return line;
}

std::optional<QByteArray> QuantityGrouper::finish()
{
    if (!m_pendingCode)
        return std::nullopt;
    QByteArray line = takePendingLine();
    m_pendingCode.reset();
    return line;
}

QByteArray QuantityGrouper::takePendingLine()
{
    QByteArray text = *m_pendingCode;
    text.append(';');
    text.append(m_quantity.isEmpty() ? QByteArray("1") : m_quantity);
    m_quantity.clear();
    return text;
}
