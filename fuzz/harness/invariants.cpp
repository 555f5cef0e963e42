// SPDX-License-Identifier: GPL-3.0-or-later

#include "invariants.h"

#include <algorithm>

namespace {

// Cap on how many bytes of an input one failure message quotes; anything longer gets its full size
// noted after the quoted part.
constexpr qsizetype ShownBytes = 160;

} // namespace

// Copies printable ASCII as it is and escapes every other byte. The backslash is escaped too, so a
// literal "\x41" in the input cannot pass for an escaped byte. For example, "a\r" becomes "a\x0d".
QByteArray printable(QByteArrayView bytes)
{
    QByteArray out;
    for (const char c : bytes.first(std::min(bytes.size(), ShownBytes))) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            // QByteArray::number gives no leading zero, so byte 0x0a comes out as "a" and is
            // padded to "0a".
            out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        }
    }
    if (bytes.size() > ShownBytes)
        out += "... (" + QByteArray::number(bytes.size()) + " bytes)";
    return out;
}

bool Invariants::check(bool holds, const char *what, QByteArrayView detail)
{
    // Only the first failure is kept, but the result still reports holds so that callers can
    // branch on it.
    if (!holds && m_failure.isEmpty()) {
        m_failure = what;
        if (!detail.isEmpty())
            m_failure += ": " + printable(detail);
    }
    return holds;
}

bool Invariants::checkEqual(QByteArrayView got, QByteArrayView want, const char *what)
{
    const bool holds = got == want;
    if (!holds && m_failure.isEmpty())
        m_failure = QByteArray(what) + ": got \"" + printable(got) + "\", want \"" + printable(want) + '"';
    return holds;
}

bool Invariants::checkEqual(qint64 got, qint64 want, const char *what)
{
    const bool holds = got == want;
    if (!holds && m_failure.isEmpty())
        m_failure = QByteArray(what) + ": got " + QByteArray::number(got) + ", want " + QByteArray::number(want);
    return holds;
}
