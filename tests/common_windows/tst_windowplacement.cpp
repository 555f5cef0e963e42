// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowplacement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

// Copies of a window open one step apart, and never off the screen, however many there are.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesStandApartOnTheScreen_data();
    void copiesStandApartOnTheScreen();
};

void TestWindowPlacement::copiesStandApartOnTheScreen_data()
{
    QTest::addColumn<int>("copy");
    QTest::addRow("first stays") << 0;
    QTest::addRow("second one step off") << 1;
    // At 32 pixels a step, copy 40 would sit 1280 pixels away from the first, so this row checks
    // the window still stays on the screen.
    QTest::addRow("more than the screen holds") << 40;
}

void TestWindowPlacement::copiesStandApartOnTheScreen()
{
    QFETCH(int, copy);
    QWidget first;
    first.setFixedSize(400, 300);
    centreOnOpener(&first, nullptr);
    QWidget other;
    other.setFixedSize(400, 300);
    // Same size and no opener, and the copy-0 row expects both windows at the same spot, so any
    // difference comes from cascadeCopy.
    centreOnOpener(&other, nullptr);
    cascadeCopy(&other, copy);
    const QRect available = other.screen()->availableGeometry();
    // frameGeometry includes the border and title bar, so the whole window must fit in the usable
    // area.
    QVERIFY(available.contains(other.frameGeometry()));
    QCOMPARE(other.pos() == first.pos(), copy == 0);
    if (copy == 1)
        QCOMPARE(other.pos() - first.pos(), QPoint(32, 32));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
