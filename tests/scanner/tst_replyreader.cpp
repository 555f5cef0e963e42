// SPDX-License-Identifier: GPL-3.0-or-later

#include "piecesource.h"
#include "reply.h"

#include <QTest>

Q_DECLARE_METATYPE(ReplyEnd)

// The CR-ended reply read from plain bytes, whatever pieces they come in.
class TestReplyReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsUpToTheCr_data();
    void readsUpToTheCr();
};

void TestReplyReader::readsUpToTheCr_data()
{
    using Wait = ByteSource::Wait;
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("after"); // a ByteSource::Wait
    QTest::addColumn<ReplyEnd>("end");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("left");

    const auto row = [](const char *tag, QList<QByteArray> pieces, Wait after, ReplyEnd end, const char *text,
                        const char *left) {
        QTest::newRow(tag) << pieces << int(after) << end << QByteArray(text) << QByteArray(left);
    };
    row("whole reply in one read", {"TK4-MX V2.10\r"}, Wait::Timeout, ReplyEnd::Reply, "TK4-MX V2.10", "");
    row("reply split across reads", {"TK4-", "MX V2", ".10", "\r"}, Wait::Timeout, ReplyEnd::Reply, "TK4-MX V2.10", "");
    // The next reply, or anything after the CR, is not taken.
    row("bytes after the CR stay", {"12\r34", "\r"}, Wait::Timeout, ReplyEnd::Reply, "12", "34\r");
    row("empty reply", {"\r"}, Wait::Timeout, ReplyEnd::Reply, "", "");
    // Stale bytes are part of the reply: the caller drops them before it sends the frame.
    row("bytes from before the frame", {"\x06", "7\r"}, Wait::Timeout, ReplyEnd::Reply,
        "\x06"
        "7",
        "");
    row("reply that never ends", {"12", "3"}, Wait::Timeout, ReplyEnd::Timeout, "123", "");
    row("nothing at all", {}, Wait::Timeout, ReplyEnd::Timeout, "", "");
    row("stopped mid-reply", {"12"}, Wait::Stopped, ReplyEnd::Stopped, "12", "");
    row("link lost mid-reply", {"12"}, Wait::LinkLost, ReplyEnd::LinkLost, "12", "");
    row("link lost right after the reply came", {"7\r"}, Wait::LinkLost, ReplyEnd::Reply, "7", "");
}

void TestReplyReader::readsUpToTheCr()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, after);
    QFETCH(ReplyEnd, end);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, left);
    PieceSource source(pieces, static_cast<ByteSource::Wait>(after));
    const Reply reply = readReply(source, 3000, source);
    QCOMPARE(int(reply.end), int(end));
    QCOMPARE(reply.text, text);
    QCOMPARE(source.left(), left);
    // A reply that never ends gives up once the limit has passed on the clock it counts on, and not before.
    if (end == ReplyEnd::Timeout)
        QVERIFY(source.nowMs() >= 3000);
}

QTEST_GUILESS_MAIN(TestReplyReader)
#include "tst_replyreader.moc"
