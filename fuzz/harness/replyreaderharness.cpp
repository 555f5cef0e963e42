// SPDX-License-Identifier: GPL-3.0-or-later

#include "replyreaderharness.h"

#include "fuzzinput.h"
#include "piecesource.h"
#include "reply.h"

QByteArray checkReplyReader(QByteArrayView data)
{
    using Wait = ByteSource::Wait;
    FuzzInput input(data);
    // The first byte modulo 3 picks how the link ends after its last piece.
    static const Wait ends[] = {Wait::Timeout, Wait::Stopped, Wait::LinkLost};
    const Wait after = ends[input.byte() % 3];
    // Piece sizes run from 1 to 16; byte 20 gives pieces of 5.
    const qsizetype pieceSize = 1 + input.byte() % 16;
    const QByteArray bytes = input.rest().toByteArray();
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        pieces << bytes.mid(at, pieceSize);

    constexpr int LimitMs = 3000;
    // The source serves as both the byte source and the clock the reader waits on.
    PieceSource source(pieces, after);
    const Reply reply = readReply(source, LimitMs, source);
    // The reply must be exactly the bytes before the first CR, and every byte after it must be
    // left for the next reply, even when the CR arrives in a later piece.
    const qsizetype cr = bytes.indexOf('\r');
    if (cr >= 0) {
        if (reply.end != ReplyEnd::Reply)
            return "a CR came, but no reply";
        if (reply.text != bytes.left(cr))
            return "the reply is not the bytes before the first CR";
        if (source.left() != bytes.mid(cr + 1))
            return "bytes after the CR were taken";
        return {};
    }
    if (reply.text != bytes || !source.left().isEmpty())
        return "without a CR, not every byte was consumed into the text";
    static const ReplyEnd expected[] = {ReplyEnd::Timeout, ReplyEnd::Stopped, ReplyEnd::LinkLost};
    // The index is 0 for Timeout, 1 for Stopped and 2 for LinkLost, matching the ends table.
    if (reply.end != expected[int(after == Wait::Stopped) + 2 * int(after == Wait::LinkLost)])
        return "the wait did not end as the link did";
    // Each piece moves the clock on by 1 ms and each timed-out wait by its full wait, so a quiet
    // link must have pushed the clock to at least the limit.
    if (after == Wait::Timeout && source.nowMs() < LimitMs)
        return "a quiet link ended the wait before the limit";
    return {};
}
