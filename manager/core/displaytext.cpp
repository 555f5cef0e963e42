// SPDX-License-Identifier: GPL-3.0-or-later

#include "displaytext.h"

// fromLatin1 maps each byte 0 to 255 to the character with the same code, so NUL and CR come
// through as characters too.
QString displayText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray typedBytes(QStringView text)
{
    QByteArray bytes;
    // The extra sixteenth is room for line breaks growing to two bytes: 160 characters reserve 170
    // bytes.
    bytes.reserve(text.size() + text.size() / 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // LF, U+2028 and U+2029 all count as line breaks.
        if (u == u'\n' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            bytes.append("\r\n");
        else if (u < 256)
            bytes.append(char(u));
        else
            bytes.append('?');
    }
    return bytes;
}
