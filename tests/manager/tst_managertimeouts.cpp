// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerrig.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The reply limits of the commands that wait: a reply within the limit is shown, none within it gives the
// time-out message, or silence for the commands whose reply is dropped anyway. Power Off's pause likewise.
class TestManagerTimeouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limits_data();
    void limits();
};

void TestManagerTimeouts::limits_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("scanner");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("connectedAfter");

    const QStringList silent{QStringLiteral("--silent")};
    const QString timeout = QStringLiteral("TK4-MX|Timeout No data received");
    QTest::addRow("total records unanswered for 5 s") << u"Total Records"_s << silent << 5000 << timeout << true;
    QTest::addRow("total records answered after 4 s is still shown")
        << u"Total Records"_s << QStringList{QStringLiteral("--delay"), QStringLiteral("4000")} << 4000
        << QStringLiteral("TK4-MX|Stored recs: 0") << true;
    QTest::addRow("battery status unanswered for 3 s") << u"Battery Status"_s << silent << 3000 << timeout << true;
    QTest::addRow("version unanswered for 3 s") << u"Version"_s << silent << 3000 << timeout << true;
    QTest::addRow("scan ends silently after 1 s") << u"Scan"_s << silent << 1000 << QString() << true;
    QTest::addRow("stop scan ends silently after 1 s") << u"Stop Scan"_s << silent << 1000 << QString() << true;
    // Two 1 s pauses between its frames, then 1 s for a reply.
    QTest::addRow("test vibrator ends silently") << u"Test Vibrator"_s << silent << 3000 << QString() << true;
    QTest::addRow("power off closes the port 1.5 s after its frame, scanner or not")
        << u"Power Off"_s << silent << 1500 << u"?|Are you sure to Power OFF  TK4-MX ?"_s << false;
}

void TestManagerTimeouts::limits()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, scanner);
    QFETCH(int, limitMs);
    QFETCH(QString, message);
    QFETCH(bool, connectedAfter);
    ManagerRig rig;
    QVERIFY(rig.startScanner(scanner));
    QVERIFY(rig.connectTo());
    MessageBox::answerForTests();
    QElapsedTimer clock;
    clock.start();
    rig.click(caption);
    // The limit is behaviour: the wait may not give up early.
    QVERIFY2(clock.elapsed() >= limitMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ManagerRig::messageTexts(MessageBox::shownForTests()), message);
    QCOMPARE(rig.isGreen(), connectedAfter);
}

QTEST_MAIN(TestManagerTimeouts)
#include "tst_managertimeouts.moc"
