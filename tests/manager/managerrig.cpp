// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerrig.h"

#include "managerwindow.h"
#include "uucplock.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The old working folder is saved in the initializer list, before the constructor changes it, so
// the destructor can go back to it.
ManagerRig::ManagerRig(ScannerTiming timing) : m_previousDir(QDir::currentPath())
{
    // From here on, relative paths such as DATA.TXT resolve inside the rig's temporary folder.
    QDir::setCurrent(m_work.path());
    // No device of this machine is ever reached: ports live in the simulator's folder, or nowhere.
    qputenv("SPP_PORTS_DIR", QFile::encodeName(m_work.filePath(QStringLiteral("no-ports"))));
    // Lock files go to a folder of the rig's own, never to the machine's /var/lock.
    QDir(m_work.path()).mkdir(QStringLiteral("locks"));
    UucpLock::useFolderForTests(m_work.filePath(QStringLiteral("locks")));
    // Set before the window is built, so no box the window shows can wait for a person.
    MessageBox::answerForTests();
    m_window = std::make_unique<ManagerWindow>(timing);
    m_window->show();
}

// The window goes first while the simulator still runs, then the simulator stops, then the old
// working folder returns; the temporary folder is removed last, as the m_work member is destroyed.
ManagerRig::~ManagerRig()
{
    m_window.reset();
    m_scanner.stop();
    QDir::setCurrent(m_previousDir);
}

bool ManagerRig::startScanner(const QStringList &options, int port)
{
    if (!m_scanner.start(options, port))
        return false;
    // Only a successful start repoints the ports folder from the empty "no-ports" path to the
    // simulator's; on failure it still points nowhere.
    qputenv("SPP_PORTS_DIR", QFile::encodeName(m_scanner.portsDir()));
    return true;
}

bool ManagerRig::connectTo(int port)
{
    auto *ports = m_window->findChild<QComboBox *>(QStringLiteral("Combo1"));
    // Combo entries run from port 1 on, so port 1 selects index 0.
    ports->setCurrentIndex(port - 1);
    click(QStringLiteral("Connect"));
    // The indicator is read right after the click returns, with no waiting.
    return isGreen();
}

QPushButton *ManagerRig::buttonIn(const QWidget &window, const QString &caption)
{
    const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == caption)
            return b;
    }
    // A caption that is not found gives a warning and null; click() then does nothing.
    qWarning("no button \"%s\" in %s", qPrintable(caption), qPrintable(window.objectName()));
    return nullptr;
}

QPushButton *ManagerRig::button(const QString &caption) const
{
    return buttonIn(*m_window, caption);
}

void ManagerRig::click(const QString &caption) const
{
    if (QPushButton *b = button(caption))
        b->click();
}

QColor ManagerRig::indicator() const
{
    auto *label = m_window->findChild<QLabel *>(QStringLiteral("Label1"));
    // The indicator's colour is the label's Window palette role; isGreen and isRed compare it with
    // exact RGB values.
    return label->palette().color(QPalette::Window);
}

bool ManagerRig::inModalWindow(const QString &caption, const std::function<void(QDialog &)> &steps)
{
    bool opened = false;
    // The zero-delay timer fires the first time events are processed; when the click opens a modal
    // window with its own event loop, that happens inside it, so the active modal widget is the
    // window just opened.
    QTimer::singleShot(0, m_window.get(), [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        opened = true;
        steps(*dialog);
        // close() is tried first; done(Rejected) ends the modal loop for a window that stays
        // visible.
        if (dialog->isVisible())
            dialog->close();
        // A window that refuses to close that way (About) must still not hang the test.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    click(caption);
    return opened;
}

QStringList ManagerRig::logAtLeast(int lines)
{
    QStringList log;
    (void)QTest::qWaitFor(
        [&] {
            log = m_scanner.loggedFrames();
            return log.size() >= lines;
        },
        5000);
    return log;
}

QPlainTextEdit *ManagerRig::listIn(const QWidget &window)
{
    return window.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
}

QString ManagerRig::messageTexts(const QList<MessageBox::Shown> &shown)
{
    QStringList texts;
    for (const MessageBox::Shown &s : shown)
        texts << (s.question ? QStringLiteral("?") : QString()) + s.title + QStringLiteral("|") + s.text;
    return texts.join(QStringLiteral("\n"));
}
