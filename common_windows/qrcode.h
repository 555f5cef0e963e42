// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// A QR code's modules, encoded from the payload's bytes as they are (byte mode, no character-set marker).
class QrCode
{
public:
    // Nothing when the payload cannot be encoded (empty, or too long for a QR code).
    static std::optional<QrCode> encode(const QByteArray &payload);

    // Modules along one side, without the quiet zone.
    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_dark.at(y * m_size + x); }

private:
    int m_size = 0;
    QList<bool> m_dark;
};
