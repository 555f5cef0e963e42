// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bytesource.h"
#include "waitclock.h"

#include <QByteArray>
#include <QList>

// Bytes as a link delivers them: pieces, each after a wait of its own, on a clock of its own that a wait moves on.
// After the last piece the link ends as asked: quiet (waits time out), a stop, or a lost link.
class PieceSource : public ByteSource, public WaitClock
{
public:
    PieceSource(QList<QByteArray> pieces, Wait after) : m_pieces(std::move(pieces)), m_after(after) {}

    bool takeChar(char &c) override
    {
        if (m_buffer.isEmpty())
            return false;
        c = m_buffer.front();
        m_buffer.remove(0, 1);
        return true;
    }
    Wait waitForInput(int ms) override
    {
        if (!m_pieces.isEmpty()) {
            m_now += 1;
            m_buffer += m_pieces.takeFirst();
            return Wait::Input;
        }
        if (m_after == Wait::Timeout)
            m_now += ms;
        return m_after;
    }
    qint64 nowMs() const override { return m_now; }
    // What the reader left for the next reply.
    QByteArray left() const { return m_buffer + m_pieces.join(); }

private:
    QList<QByteArray> m_pieces;
    Wait m_after;
    QByteArray m_buffer;
    qint64 m_now = 0;
};
