// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowplacement.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void centreOnOpener(QWidget *window, const QWidget *opener)
{
    const QWidget *openerWindow = opener ? opener->window() : nullptr;
    QScreen *screen = openerWindow ? openerWindow->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect over = openerWindow && openerWindow->isVisible() ? openerWindow->frameGeometry() : available;
    QRect frame = window->frameGeometry();
    frame.moveCenter(over.center());
    if (!available.isEmpty()) {
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() + 1 - frame.height())));
    }
    window->move(frame.topLeft());
}

int execModal(QDialog &dialog)
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // As QDialog::exec(), but a window closed while it is still being shown (a stop that arrives during show(),
    // whose events it may run) ends the wait: exec() would start its loop after that and wait for ever.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setResult(0);
    dialog.setModal(true);
    dialog.show();
    if (dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    const int result = dialog.result();
    // Without a window manager nobody else activates the opener again: the keyboard would stay with the closed
    // window, and the focus a caller puts on a box after the message would never be seen.
    if (QWidget *opener = dialog.parentWidget(); opener && opener->window()->isVisible()) {
        opener->window()->activateWindow();
        if (focused && focused->window() == opener->window() && focused->isEnabled() && focused->isVisible())
            focused->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

void offerNoMaximise(QWidget *window)
{
    Qt::WindowFlags flags = window->windowFlags();
    // Without hints of its own a window gets whatever buttons the window manager likes, maximise among them.
    if (!flags.testFlag(Qt::CustomizeWindowHint)) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (window->windowType() == Qt::Window)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    window->setWindowFlags(flags);
}

void cascadeCopy(QWidget *window, int copy)
{
    // About a title bar's height: each copy's title stays in sight above the next.
    constexpr int Step = 32;
    if (copy <= 0)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    QRect frame = window->frameGeometry();
    frame.translate(copy * Step, copy * Step);
    if (!available.isEmpty()) {
        // Past the screen's edge the cascade starts again from its corner.
        if (frame.right() > available.right())
            frame.moveLeft(available.left() +
                           (frame.left() - available.left()) % std::max(1, available.width() - frame.width()));
        if (frame.bottom() > available.bottom())
            frame.moveTop(available.top() +
                          (frame.top() - available.top()) % std::max(1, available.height() - frame.height()));
    }
    window->move(frame.topLeft());
}
