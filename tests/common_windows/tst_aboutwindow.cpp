// SPDX-License-Identifier: GPL-3.0-or-later

#include "aboutwindow.h"
#include "modalprobe.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// Ways of trying to dismiss the About window; the data rows expect only Quit to close it.
enum class Attempt { EscKey, CloseCall, WindowClose, Reject, Quit };

} // namespace

// Registers Attempt with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Attempt)

class TestAboutWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contents();
    void onlyQuitCloses_data();
    void onlyQuitCloses();
    void opensModalCentredOnOpener();
};

void TestAboutWindow::contents()
{
    AboutWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("cards"));
    QCOMPARE(window.windowTitle(), QStringLiteral("About"));
    // CustomizeWindowHint is set so the window system uses only the title bar hints given. Without
    // close button and system menu hints, the title bar offers no close.
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(window.windowFlags() & Qt::CustomizeWindowHint);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(224, 224, 224));

    auto *logo = window.findChild<QLabel *>(QStringLiteral("Picture1"));
    QVERIFY(logo);
    QVERIFY(!logo->pixmap().isNull());
    // Bottom edge of the previous control. Each label must start below it, which checks that
    // Picture1 and Label2 to Label5 run downwards in list order.
    int above = logo->geometry().bottom();
    const QList<std::pair<const char *, QString>> labels{
        {"Label2", QStringLiteral("Bluetooth SPP manager")},
        {"Label3", QStringLiteral("for Multi standard Wireless scanners")},
        {"Label4", {}},
        {"Label5", {}}};
    for (const auto &[name, text] : labels) {
        auto *label = window.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        // An empty expected text leaves the label's wording free; it is only required to be
        // non-empty.
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        QVERIFY2(!label->text().isEmpty(), name);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY2(label->geometry().top() > above, name); // top to bottom in this order
        above = label->geometry().bottom();
    }
    // Quit must lie below the last label, closing the vertical order.
    auto *quit = window.findChild<QPushButton *>(QStringLiteral("Command3"));
    QVERIFY(quit);
    QCOMPARE(quit->text(), QStringLiteral("Quit"));
    QVERIFY(quit->geometry().top() > above);
}

void TestAboutWindow::onlyQuitCloses_data()
{
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<bool>("closes");
    QTest::addRow("Esc leaves it open") << Attempt::EscKey << false;
    QTest::addRow("close() leaves it open") << Attempt::CloseCall << false;
    QTest::addRow("the window system's close leaves it open") << Attempt::WindowClose << false;
    QTest::addRow("reject() leaves it open") << Attempt::Reject << false;
    QTest::addRow("Quit closes it") << Attempt::Quit << true;
}

void TestAboutWindow::onlyQuitCloses()
{
    QFETCH(Attempt, attempt);
    QFETCH(bool, closes);
    // The window is shown without a modal loop here, so whether an attempt closed it is read from
    // isVisible alone.
    AboutWindow window;
    window.show();
    // Waits until the window is mapped so key and mouse events reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *quit = window.findChild<QPushButton *>(QStringLiteral("Command3"));
    switch (attempt) {
    case Attempt::EscKey:
        QTest::keyClick(quit, Qt::Key_Escape); // the focused button passes it on to the window
        break;
    case Attempt::CloseCall:
        window.close();
        break;
    case Attempt::WindowClose:
        // Asks through the QWindow, as a window manager's close request would, rather than through
        // QWidget::close as the row before does.
        window.windowHandle()->close();
        break;
    case Attempt::Reject:
        window.reject();
        break;
    case Attempt::Quit:
        QTest::mouseClick(quit, Qt::LeftButton);
        break;
    }
    // Lets queued events, such as a deferred close, run before visibility is checked.
    QCoreApplication::processEvents();
    QCOMPARE(window.isVisible(), !closes);
}

void TestAboutWindow::opensModalCentredOnOpener()
{
    QWidget opener;
    opener.setGeometry(100, 80, 640, 480);
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    // showAboutWindow must block in a modal loop; openAndQuit records the window's name, modality
    // and centre, then clicks Quit so the call returns.
    const OpenedWindow opened = openAndQuit([&] { showAboutWindow(&opener); });
    QCOMPARE(opened.name, QStringLiteral("cards"));
    QVERIFY(opened.modalTopLevel);
    QVERIFY(centredOn(opened, opener));
}

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
