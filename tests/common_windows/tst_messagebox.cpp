// SPDX-License-Identifier: GPL-3.0-or-later

#include "messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Room a window manager's title bar needs besides the title itself: icon and buttons.
constexpr int TitleBarRoom = 160;

// Shows a real information box from the opener, hands it to look() once it is up, then presses OK.
void lookAtBox(QWidget &opener, const QString &title, const QString &text, const QString &informative,
               const std::function<void(QMessageBox &)> &look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        look(*box);
        looked = true;
        box->button(QMessageBox::Ok)->click();
    });
    MessageBox::information(&opener, title, text, informative);
    QVERIFY(looked);
}

} // namespace

// The real boxes, as a person sees them: the tests of the programs answer through the seam and never show one.
class TestMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxAsShownThenKeyboardBack_data();
    void boxAsShownThenKeyboardBack();
    void titleFitsInTheTitleBar_data();
    void titleFitsInTheTitleBar();
    void pathInTheDetailStaysWhole_data();
    void pathInTheDetailStaysWhole();
    void focusBackOnThePressedButton();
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

void TestMessageBox::titleFitsInTheTitleBar_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addRow("wizard title over a short question")
        << QStringLiteral("DOWNLOAD WIZARD") << QStringLiteral("Exit ?");
    QTest::addRow("manager title over a short note") << QStringLiteral("TK4-MX") << QStringLiteral("OK");
}

void TestMessageBox::titleFitsInTheTitleBar()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QWidget opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(title) + TitleBarRoom;
    lookAtBox(opener, title, text, {}, [&](QMessageBox &box) {
        QVERIFY2(box.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(box.width()).arg(needed)));
        // A box of one size has nothing to maximise.
        QVERIFY(box.windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    });
}

void TestMessageBox::pathInTheDetailStaysWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shortened");
    QTest::addRow("path that fits stays on one line")
        << QStringLiteral("/home/operator/warehouse/inventory/2026/december/OUTPUT.TXT") << false;
    QTest::addRow("path wider than a box is cut in the middle")
        << QStringLiteral("/home/operator") + QStringLiteral("/a-rather-long-folder-name").repeated(12) +
               QStringLiteral("/OUTPUT.TXT")
        << true;
}

void TestMessageBox::pathInTheDetailStaysWhole()
{
    QFETCH(QString, path);
    QFETCH(bool, shortened);
    QWidget opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    const QString detail = QStringLiteral("Output file: ") + path;
    lookAtBox(opener, QStringLiteral("Dravon"), QStringLiteral("File exists! Overwrite ?"), detail,
              [&](QMessageBox &box) {
                  auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
                  QVERIFY(label);
                  // Broken after its slashes, the path would take several lines: the line must fit the label.
                  const int lineWidth = label->fontMetrics().horizontalAdvance(label->text());
                  QVERIFY2(lineWidth <= label->contentsRect().width(),
                           qPrintable(QStringLiteral("%1 > %2").arg(lineWidth).arg(label->contentsRect().width())));
                  const QString shown = label->text();
                  QCOMPARE(shown.contains(QChar(0x2026)), shortened);
                  if (shortened) {
                      QCOMPARE(label->toolTip(), detail);
                      QVERIFY(shown.startsWith(QStringLiteral("Output file: /home/operator/")));
                      QVERIFY(shown.endsWith(QStringLiteral("/OUTPUT.TXT")));
                  } else {
                      QCOMPARE(shown, detail);
                  }
              });
}

void TestMessageBox::focusBackOnThePressedButton()
{
    // Three buttons in a row, as in the manager: the focus chain would carry the keyboard on to the next one.
    QWidget opener;
    auto *row = new QHBoxLayout(&opener);
    QPushButton *before = new QPushButton(QStringLiteral("Total Records"), &opener);
    QPushButton *pressed = new QPushButton(QStringLiteral("Battery Status"), &opener);
    QPushButton *after = new QPushButton(QStringLiteral("Version"), &opener);
    row->addWidget(before);
    row->addWidget(pressed);
    row->addWidget(after);
    QObject::connect(pressed, &QPushButton::clicked, &opener, [&] {
        lookAtBox(opener, QStringLiteral("TK4-MX"), QStringLiteral("Battery 80%"), {}, [&](QMessageBox &) {
            // Whatever happens to the focus while the box is up, e.g. the opener giving it to another control.
            after->setFocus();
        });
    });
    opener.show();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key_Space);
    QTRY_COMPARE(QApplication::activeWindow(), &opener);
    QCOMPARE(QApplication::focusWidget(), pressed);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
