// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <optional>

// One piece of what the client sent: a whole frame, or bytes that make none.
struct ReceivedItem
{
    enum class Kind { Command, Buzzer, Vibrator, GoodPacket, BadPacket, Unknown, Incomplete };

    Kind kind = Kind::Unknown;
    QByteArray bytes;       // as received, for the log
    unsigned char code = 0; // op of a command, parameter of a buzzer or vibrator frame
    QByteArray text;        // text of a packet
    QByteArray problem;     // why a packet is bad
};

// Cuts received bytes into frames. Bytes may arrive in any pieces, so they are kept until a frame is whole.
class FrameParser
{
public:
    void append(const QByteArray &data) { m_buffer.append(data); }
    // The next whole frame or run of stray bytes; nothing while the buffer is empty or holds half a frame.
    std::optional<ReceivedItem> next();
    // Bytes of a frame that never got finished, e.g. from a client that went away in mid-write.
    bool hasUnfinished() const { return !m_buffer.isEmpty(); }
    ReceivedItem takeUnfinished();

private:
    std::optional<ReceivedItem> nextPacket();
    ReceivedItem take(ReceivedItem::Kind kind, qsizetype length);
    ReceivedItem takeBadPacket(qsizetype length, const QByteArray &problem);

    QByteArray m_buffer;
};
