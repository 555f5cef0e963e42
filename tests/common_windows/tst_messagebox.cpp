// SPDX-License-Identifier: GPL-3.0-or-later

#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The real boxes, as a person sees them: the tests of the programs answer through the seam and never show one.
class TestMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxAsShownThenKeyboardBack_data();
    void boxAsShownThenKeyboardBack();
};

void TestMessageBox::boxAsShownThenKeyboardBack_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addRow("information") << false << QStringList{QStringLiteral("OK")} << QStringLiteral("OK")
                                 << MessageBox::Answer::Ok;
    QTest::addRow("question answered No") << true << QStringList{QStringLiteral("Yes"), QStringLiteral("No")}
                                          << QStringLiteral("No") << MessageBox::Answer::No;
}

void TestMessageBox::boxAsShownThenKeyboardBack()
{
    QFETCH(bool, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, press);
    QFETCH(MessageBox::Answer, answer);

    QWidget opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowActive(&opener));

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QStringList shownButtons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            shownButtons << button->text().remove(QLatin1Char('&'));
        for (QAbstractButton *button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == press)
                button->click();
    });
    const QString asked = QStringLiteral("Save parameters to file ?");
    MessageBox::Answer given = MessageBox::Answer::Ok;
    if (question)
        given = MessageBox::question(&opener, QStringLiteral("DOWNLOAD WIZARD"), asked);
    else
        MessageBox::information(&opener, QStringLiteral("DOWNLOAD WIZARD"), asked);

    QCOMPARE(given, answer);
    QCOMPARE(title, QStringLiteral("DOWNLOAD WIZARD"));
    QCOMPARE(text, asked);
    QCOMPARE(icon, QMessageBox::NoIcon);
    shownButtons.sort();
    buttons.sort();
    QCOMPARE(shownButtons, buttons);
    // Without a window manager nobody else hands the keyboard back to the window that asked.
    QTRY_COMPARE(QApplication::activeWindow(), &opener);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
