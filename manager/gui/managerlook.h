#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QRect;
class QWidget;

// What the manager's windows share in their looks.
namespace ManagerLook {

inline const QColor BackColour(0xE0, 0xE0, 0xE0);

// The light grey back colour of every window of the manager.
void paintBack(QWidget *window);
QPushButton *button(QWidget *parent, const char *objectName, const QString &caption);
// Puts the window's centre on the centre of the area (a screen, or the window that opened it).
void centreOn(QWidget *window, const QRect &area);

} // namespace ManagerLook
