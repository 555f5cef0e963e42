// SPDX-License-Identifier: GPL-3.0-or-later

#include "bluez.h"

#include <QTest>

// Registering both enums with the meta-type system lets them be held in QVariant, which QTest data
// columns and QFETCH need.
Q_DECLARE_METATYPE(Bluez::Call)
Q_DECLARE_METATYPE(Bluez::Failure)

// Every answer of bluetoothd 5.66 (Debian 12) and 5.82 (Debian 13) that the suite meets, read as BlueZ's source means
// it: the failure, and whether waiting for the scanner can mend it. The texts are those of src/error.c, device.c and
// profile.c.
class TestBluezAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readAsMeant_data();
    void readAsMeant();
    void refusedAfterOwnRefusal_data();
    void refusedAfterOwnRefusal();
};

void TestBluezAnswers::readAsMeant_data()
{
    // The column order must match the order of the << chain in the row lambda below, since QTest
    // pairs values with columns by position.
    QTest::addColumn<Bluez::Call>("call");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Bluez::Failure>("failure");
    QTest::addColumn<bool>("passing");

    using C = Bluez::Call;
    using F = Bluez::Failure;
    // Most rows share this error name, so for them the message text alone must decide the failure.
    const QString failed = QStringLiteral("org.bluez.Error.Failed");
    // The lambda captures failed by reference and turns each Latin-1 message literal into the
    // QString the column expects.
    const auto row = [&](const char *tag, C call, const QString &name, const char *message, F failure, bool passing) {
        QTest::newRow(tag) << call << name << QString::fromLatin1(message) << failure << passing;
    };
    row("page time-out", C::ConnectProfile, failed, "br-connection-page-timeout", F::OutOfReach, true);
    row("LE tried after the page time-out", C::ConnectProfile, failed, "le-connection-abort-by-local", F::OutOfReach,
        true);
    row("key missing (5.69 and later)", C::ConnectProfile, failed, "br-connection-key-missing", F::KeyMissing, false);
    row("unknown: BlueZ's catch-all", C::ConnectProfile, failed, "br-connection-unknown", F::UnknownLink, false);
    row("not supported: SPP mode left", C::ConnectProfile, failed, "br-connection-not-supported", F::NoSppService,
        false);
    // A different error name with a different message still reads as the same failure as the
    // not-supported row above.
    row("profile unavailable as NotAvailable", C::ConnectProfile, QStringLiteral("org.bluez.Error.NotAvailable"),
        "br-connection-profile-unavailable", F::NoSppService, false);
    row("canceled mid-connect", C::ConnectProfile, failed, "br-connection-canceled", F::AttemptFailed, true);
    row("SDP search", C::ConnectProfile, failed, "br-connection-sdp-search", F::AttemptFailed, true);
    row("LMP protocol error", C::ConnectProfile, failed, "br-connection-lmp-protocol-error", F::AttemptFailed, true);
    row("concurrent connection limit", C::ConnectProfile, failed, "br-connection-concurrent-connection-limit",
        F::InProgress, true);
    // Bare strerror texts carry no br- prefix, so classify must also recognise them.
    row("plain strerror: refused", C::ConnectProfile, failed, "Connection refused", F::Refused, true);
    row("plain strerror: reset", C::ConnectProfile, failed, "Connection reset by peer", F::Refused, true);
    // The same NoReply name and message gives OutOfReach here but NotAnswering in the next two
    // rows: the call that got no answer decides the failure, not the text alone.
    row("no answer to ConnectProfile: scanner away", C::ConnectProfile,
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"), "Did not receive a reply", F::OutOfReach, true);
    row("no answer to the object list: bluetoothd stuck", C::Other,
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"), "Did not receive a reply", F::NotAnswering, true);
    row("no answer to RegisterProfile: bluetoothd stuck", C::RegisterProfile,
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"), "Did not receive a reply", F::NotAnswering, true);
    row("UUID held by another registration", C::RegisterProfile, QStringLiteral("org.bluez.Error.NotPermitted"),
        "UUID already registered", F::ProfileTaken, false);
    row("bluetoothd disabled", C::Other, QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"), "Unit not found",
        F::NotRunning, false);
}

void TestBluezAnswers::readAsMeant()
{
    QFETCH(Bluez::Call, call);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(Bluez::Failure, failure);
    QFETCH(bool, passing);
    // The failure names are compared rather than the enum values, so a mismatch is printed as
    // readable words instead of bare numbers.
    const Bluez::Failure read = Bluez::classify(call, name, message);
    QCOMPARE(Bluez::failureName(read), Bluez::failureName(failure));
    QCOMPARE(Bluez::isPassing(read), passing);
    // Told in plain words, and carried between the suite's programs under its own name.
    QVERIFY(!Bluez::plainReason(read).isEmpty());
    // The round trip through failureName and failureFromName must give back the same value, or a
    // failure passed by name to another program would change its meaning.
    QCOMPARE(Bluez::failureFromName(Bluez::failureName(read)), read);
}

// bluetoothd answers "br-connection-refused" also when this side turned down the link it handed over: that is this
// side's failed attempt, never a scanner busy with another host. Other answers keep their meaning.
void TestBluezAnswers::refusedAfterOwnRefusal_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<Bluez::Failure>("failure");

    QTest::newRow("refused") << QStringLiteral("br-connection-refused") << Bluez::Failure::AttemptFailed;
    QTest::newRow("page time-out") << QStringLiteral("br-connection-page-timeout") << Bluez::Failure::OutOfReach;
}

void TestBluezAnswers::refusedAfterOwnRefusal()
{
    QFETCH(QString, message);
    QFETCH(Bluez::Failure, failure);
    // afterOwnRefusal gets the result of classify, so it can only remap a failure already read,
    // not the raw text; the page time-out row checks that it leaves OutOfReach as it was.
    const Bluez::Failure read = Bluez::afterOwnRefusal(
        Bluez::classify(Bluez::Call::ConnectProfile, QStringLiteral("org.bluez.Error.Failed"), message));
    QCOMPARE(Bluez::failureName(read), Bluez::failureName(failure));
    // Both rows expect a passing failure, whether or not the mapping changed it.
    QVERIFY(Bluez::isPassing(read));
}

QTEST_GUILESS_MAIN(TestBluezAnswers)
#include "tst_bluezanswers.moc"
