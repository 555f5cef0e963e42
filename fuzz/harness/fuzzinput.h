// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>

#include <algorithm>

// The fuzzer's bytes read as the choices of one run. Past the end every read gives 0 or nothing, so that any input
// at all makes a run.
class FuzzInput
{
public:
    explicit FuzzInput(QByteArrayView data) : m_data(data) {}

    unsigned char byte() { return m_pos < m_data.size() ? static_cast<unsigned char>(m_data[m_pos++]) : 0; }
    QByteArrayView take(qsizetype count)
    {
        const QByteArrayView part = m_data.sliced(m_pos, std::min(count, m_data.size() - m_pos));
        m_pos += part.size();
        return part;
    }
    QByteArrayView rest() { return take(m_data.size() - m_pos); }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
