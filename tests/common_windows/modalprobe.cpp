// SPDX-License-Identifier: GPL-3.0-or-later

#include "modalprobe.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

// Returns once open() returns; until then the timer callback below runs inside the modal event
// loop that open() enters.
OpenedWindow openAndQuit(const std::function<void()> &open)
{
    // Filled in by the timer callback through its reference capture; it stays default (empty name,
    // false, null point) when no active modal window with a Command3 button is found.
    OpenedWindow opened;
    // A zero timeout fires on the first pass of whichever event loop runs next, which is the modal
    // loop inside open(); without it open() would block for good.
    QTimer::singleShot(0, [&opened] {
        QWidget *window = QApplication::activeModalWidget();
        auto *quit = window ? window->findChild<QPushButton *>(QStringLiteral("Command3")) : nullptr;
        if (!quit) {
            // Not what the test expects; still end every dialog so that the test fails instead of hanging.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            }
            return;
        }
        opened.name = window->objectName();
        opened.modalTopLevel = window->isWindow() && window->windowModality() == Qt::ApplicationModal;
        opened.centre = window->frameGeometry().center();
        quit->click();
    });
    open();
    return opened;
}

bool centredOn(const OpenedWindow &opened, const QWidget &opener)
{
    // Manhattan distance of the two frame centres. For example (402, 300) against (400, 298) gives
    // 4 and passes, while 5 fails.
    return (opened.centre - opener.frameGeometry().center()).manhattanLength() <= 4;
}
