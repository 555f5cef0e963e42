// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <utility>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// What the windows of the three programs share in their looks: the designed grey face, the colours, the designed
// font, and the frames, labels and buttons placed in twips.
namespace Look {

// The light grey face of every window.
inline const QColor Face(224, 224, 224);
inline const QColor Navy(0, 0, 128);

using Colours = std::initializer_list<std::pair<QPalette::ColorRole, QColor>>;

// The windows were laid out in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int pixels(int twips)
{
    return twips / 15;
}
QRect twips(int x, int y, int width, int height);

// The small sans serif the windows were drawn for, or the nearest face there is.
QFont designedFont();

// Sets these colours in the widget's palette, for every state.
void setColours(QWidget *widget, Colours colours);
// Fills the window's back with the grey face.
void paintFace(QWidget *window);

// A frame (group box) at its place, its caption in navy unless other colours are given.
QGroupBox *frame(QWidget *parent, const char *name, const QString &title, QRect geometry,
                 Colours colours = {{QPalette::WindowText, Navy}});
// A label at its place, in these colours.
QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry, Colours colours);
// A button that Enter in another control never presses by itself; placed only when a place is given (windows laid
// out by a layout give none).
QPushButton *button(QWidget *parent, const char *name, const QString &caption, QRect geometry = {});

} // namespace Look
