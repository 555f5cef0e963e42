// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandframe.h"

namespace {

constexpr char LeadByte = char(0xBA);

// Writes only the low 16 bits, low byte first: a length of 7 gives 07 00, and larger values wrap
// modulo 65536.
void appendLittleEndian16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Three bytes: the lead byte, the group and the parameter. Command, buzzer and vibrator frames
// differ only in the group.
QByteArray frame(char group, quint8 parameter)
{
    QByteArray bytes;
    bytes.reserve(3);
    bytes.append(LeadByte);
    bytes.append(group);
    bytes.append(char(parameter));
    return bytes;
}

} // namespace

QByteArray textPacket(QByteArrayView text)
{
    QByteArray packet;
    packet.reserve(text.size() + 6);
    packet.append(char(0x02));
    appendLittleEndian16(packet, quint32(text.size()));
    packet.append(text);
    // The text bytes are added as unsigned values and sent modulo 65536, like the length.
    quint32 sum = 0;
    for (char c : text)
        sum += quint8(c);
    appendLittleEndian16(packet, sum);
    packet.append(char(0x03));
    return packet;
}

namespace CommandFrame {

QByteArray command(Op op)
{
    return frame(0x05, quint8(op));
}

QByteArray buzzer(quint8 parameter)
{
    return frame(0x07, parameter);
}

QByteArray vibrator(quint8 parameter)
{
    return frame(0x08, parameter);
}

// A text frame is BA 06 followed by the whole packet; scan and stopScan each send a fixed
// seven-byte text through it.
QByteArray text(QByteArrayView text)
{
    QByteArray bytes;
    bytes.append(LeadByte);
    bytes.append(char(0x06));
    bytes.append(textPacket(text));
    return bytes;
}

QByteArray scan()
{
    return text("SW00001");
}

QByteArray stopScan()
{
    return text("SWFFFFF");
}

} // namespace CommandFrame
