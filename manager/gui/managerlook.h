// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

// What the manager's windows share in their looks.
namespace ManagerLook {

inline const QColor BackColour(0xE0, 0xE0, 0xE0);

// The light grey back colour of every window of the manager.
void paintBack(QWidget *window);
QPushButton *button(QWidget *parent, const char *objectName, const QString &caption);

} // namespace ManagerLook
