// SPDX-License-Identifier: GPL-3.0-or-later

#include "messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <functional>

namespace {

// Room a window manager's title bar needs besides the title itself: icon and buttons.
constexpr int TitleBarRoom = 160;
// Keeps a path whole in a box's text; invisible.
constexpr QChar WordJoiner(0x2060);

// The label's text broken into lines as the label breaks it: first and last character of each line.
QList<std::pair<int, int>> laidOutLines(const QLabel &label)
{
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<std::pair<int, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        lines.append({line.textStart(), line.textStart() + line.textLength() - 1});
    }
    layout.endLayout();
    return lines;
}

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
    void longReasonWrapsAtBlanks_data();
    void longReasonWrapsAtBlanks();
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
                  const QString shown = label->text().remove(WordJoiner);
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

void TestMessageBox::longReasonWrapsAtBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("path");
    const QString reason = QStringLiteral(
        "COM3 is the Bluetooth scanner Wand 7 (00:11:22:33:44:55), but another program uses the Bluetooth serial "
        "profile, and only one program at a time can. Close the other program that talks to a scanner (Dravon, "
        "TK4-MX, Scanner ports or another serial tool) and try again; to use two scanners at once, bind one of them "
        "with rfcomm bind and give its COM number the /dev/rfcomm device.");
    // The line names a path, and was kept on one line as wide as the box could be: cut at "Close th".
    QTest::addRow("reason with a path cut at the box's edge")
        << QStringLiteral("Unable to connect! Try again or verify Port number") << reason
        << QStringLiteral("/dev/rfcomm");
    QTest::addRow("reason without a path cut at the box's edge")
        << QStringLiteral("Com Port Error") << QString(reason).replace(QStringLiteral("/dev/"), QString()) << QString();
    QTest::addRow("long reason as the box's own text cut at its edge")
        << reason << QString() << QStringLiteral("/dev/rfcomm");
}

void TestMessageBox::longReasonWrapsAtBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(QString, path);
    QWidget opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    lookAtBox(opener, QStringLiteral("Vantorel"), text, detail, [&](QMessageBox &box) {
        QVERIFY(box.screen()->availableGeometry().width() >= box.frameGeometry().width());
        const QString wanted = detail.isEmpty() ? text : detail;
        auto *label = box.findChild<QLabel *>(detail.isEmpty() ? QStringLiteral("qt_msgbox_label")
                                                               : QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QVERIFY(label->wordWrap());
        QCOMPARE(label->text().remove(WordJoiner), wanted);
        // Lines a person reads comfortably, not a tall narrow column under a short main text.
        const int readable =
            std::min(label->fontMetrics().horizontalAdvance(wanted), 50 * label->fontMetrics().averageCharWidth());
        QVERIFY2(label->contentsRect().width() >= readable,
                 qPrintable(QStringLiteral("%1 < %2").arg(label->contentsRect().width()).arg(readable)));
        // Every line of the text fits the label, and the lines together fit its height: nothing is cut.
        QVERIFY2(label->minimumWidth() <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label->minimumWidth()).arg(label->contentsRect().width())));
        const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= label->contentsRect().height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(label->contentsRect().height())));
        const QList<std::pair<int, int>> lines = laidOutLines(*label);
        QVERIFY(lines.size() > 1);
        for (const auto &[first, last] : lines) {
            // Broken at blanks (or after a hyphen, as in "TK4-MX"): never inside a word.
            QVERIFY(last == label->text().size() - 1 || label->text().at(last) == QLatin1Char(' ') ||
                    label->text().at(last) == QLatin1Char('-'));
            QVERIFY(first == 0 || label->text().at(first - 1) == QLatin1Char(' ') ||
                    label->text().at(first - 1) == QLatin1Char('-'));
        }
        if (!path.isEmpty()) {
            const QString shown = label->text();
            const int start = shown.indexOf(path.first(1));
            const int end = shown.indexOf(QStringLiteral("rfcomm"), start);
            QVERIFY(start >= 0 && end > start);
            for (const auto &[first, last] : lines)
                QCOMPARE(first <= start && start <= last, first <= end && end <= last);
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
