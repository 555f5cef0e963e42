// SPDX-License-Identifier: GPL-3.0-or-later

#include "frameparser.h"

#include "scannerbytes.h"

namespace {

// Texts are short ASCII commands; a larger length means a broken frame, not one to wait for.
constexpr qsizetype MaxPacketText = 1024;

// Reads a byte as 0 to 255, so lengths and sums built from it never turn negative; Lead, for one,
// is negative as a char.
unsigned char byteAt(const QByteArray &bytes, qsizetype index)
{
    return static_cast<unsigned char>(bytes.at(index));
}

} // namespace

// Each call removes at most one item from the front of the buffer, so callers loop until it
// returns nullopt. It returns nullopt only while more bytes could still complete the frame.
std::optional<ReceivedItem> FrameParser::next()
{
    using namespace ScannerBytes;
    if (m_buffer.isEmpty())
        return std::nullopt;

    // Stray bytes before a lead become one Unknown item that reaches up to the next lead, or takes
    // the whole buffer. For example, 41 42 BA 05 gives Unknown 41 42 and then waits for the op.
    if (m_buffer.at(0) != Lead) {
        const qsizetype lead = m_buffer.indexOf(Lead);
        return take(ReceivedItem::Kind::Unknown, lead < 0 ? m_buffer.size() : lead);
    }
    if (m_buffer.size() < 2)
        return std::nullopt;

    const char group = m_buffer.at(1);
    if (group == GroupPacket)
        return nextPacket();

    ReceivedItem::Kind kind;
    if (group == GroupCommand)
        kind = ReceivedItem::Kind::Command;
    else if (group == GroupBuzzer)
        kind = ReceivedItem::Kind::Buzzer;
    else if (group == GroupVibrator)
        kind = ReceivedItem::Kind::Vibrator;
    else {
        // The search starts at 1, so this lead goes out with its unknown group byte. For example,
        // BA 09 BA 05 39 gives Unknown BA 09 and then a Command with code 0x39.
        const qsizetype lead = m_buffer.indexOf(Lead, 1);
        return take(ReceivedItem::Kind::Unknown, lead < 0 ? m_buffer.size() : lead);
    }

    if (m_buffer.size() < 3)
        return std::nullopt;
    // A lead byte where the op belongs means the previous frame was cut short; start over at the new one.
    if (m_buffer.at(2) == Lead)
        return take(ReceivedItem::Kind::Incomplete, 2);
    // Command, buzzer and vibrator frames are three bytes: lead, group, then the op or parameter.
    ReceivedItem item = take(kind, 3);
    item.code = byteAt(item.bytes, 2);
    return item;
}

std::optional<ReceivedItem> FrameParser::nextPacket()
{
    using namespace ScannerBytes;
    if (m_buffer.size() < 3)
        return std::nullopt;
    if (m_buffer.at(2) != PacketStart)
        return takeBadPacket(3, QByteArrayLiteral("no start byte"));
    if (m_buffer.size() < 5)
        return std::nullopt;

    // The length is 16-bit little-endian, so bytes 05 00 give 5.
    const qsizetype length = byteAt(m_buffer, 3) | (byteAt(m_buffer, 4) << 8);
    if (length > MaxPacketText)
        return takeBadPacket(5, QByteArrayLiteral("length ") + QByteArray::number(length) + " too large");

    // The text is ASCII, so a lead byte inside it is the next frame: the length was a lie.
    const qsizetype textEnd = 5 + length;
    const qsizetype lead = m_buffer.indexOf(Lead, 5);
    if (lead >= 0 && lead < textEnd)
        return takeBadPacket(lead, QByteArrayLiteral("shorter than its length"));

    // A frame is lead, group, start, two length bytes, the text, two sum bytes and end, so a
    // length of 2 makes a 10-byte frame.
    const qsizetype frameLength = textEnd + 3;
    if (m_buffer.size() < frameLength)
        return std::nullopt;
    if (m_buffer.at(frameLength - 1) != PacketEnd) {
        // Keep a following frame whole if the wrong length reached into it.
        const qsizetype nextLead = m_buffer.indexOf(Lead, textEnd);
        const qsizetype badLength = nextLead >= 0 && nextLead < frameLength ? nextLead : frameLength;
        return takeBadPacket(badLength, QByteArrayLiteral("no end byte after the length given"));
    }

    // The sum wraps at 65536. For the text OK it is 0x4F + 0x4B = 0x009A.
    quint16 sum = 0;
    for (qsizetype i = 5; i < textEnd; ++i)
        sum = quint16(sum + byteAt(m_buffer, i));
    const quint16 sent = quint16(byteAt(m_buffer, textEnd) | (byteAt(m_buffer, textEnd + 1) << 8));
    if (sum != sent) {
        // The whole frame is consumed, so a packet with a wrong sum is reported once and never
        // parsed again.
        return takeBadPacket(frameLength,
                             QByteArrayLiteral("sum ") + QByteArray::number(sent, 16).toUpper().rightJustified(4, '0') +
                                 ", expected " + QByteArray::number(sum, 16).toUpper().rightJustified(4, '0'));
    }

    ReceivedItem item = take(ReceivedItem::Kind::GoodPacket, frameLength);
    item.text = item.bytes.mid(5, length);
    return item;
}

ReceivedItem FrameParser::takeUnfinished()
{
    // Empties the buffer, so hasUnfinished() turns false afterwards.
    return take(ReceivedItem::Kind::Incomplete, m_buffer.size());
}

// Every item passes through here, so the logged bytes are exactly the ones removed from the
// buffer.
ReceivedItem FrameParser::take(ReceivedItem::Kind kind, qsizetype length)
{
    ReceivedItem item;
    item.kind = kind;
    item.bytes = m_buffer.left(length);
    m_buffer.remove(0, length);
    return item;
}

ReceivedItem FrameParser::takeBadPacket(qsizetype length, const QByteArray &problem)
{
    ReceivedItem item = take(ReceivedItem::Kind::BadPacket, length);
    item.problem = problem;
    return item;
}
