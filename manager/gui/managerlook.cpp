// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerlook.h"

#include <QPushButton>
#include <QWidget>

namespace ManagerLook {

void paintBack(QWidget *window)
{
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, BackColour);
    window->setPalette(palette);
}

QPushButton *button(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    // Enter in a list or the port box must not press a button by itself.
    b->setAutoDefault(false);
    return b;
}

} // namespace ManagerLook
