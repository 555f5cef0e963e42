// SPDX-License-Identifier: GPL-3.0-or-later

#include "look.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace Look {

// Each value is cut down by integer division: 1215 twips give 81 pixels, 20 twips give 1.
QRect twips(int x, int y, int width, int height)
{
    return {pixels(x), pixels(y), pixels(width), pixels(height)};
}

QFont designedFont()
{
    // The style hint lets Qt pick some sans serif when this family is missing.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void setColours(QWidget *widget, Colours colours)
{
    QPalette palette = widget->palette();
    // Setting a colour without a group sets it for active, inactive and disabled alike; a later
    // pair for the same role wins.
    for (const auto &[role, colour] : colours)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

void paintFace(QWidget *window)
{
    // Without auto-fill the palette's Window colour is not painted behind the widget.
    window->setAutoFillBackground(true);
    setColours(window, {{QPalette::Window, Face}});
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &title, QRect geometry, Colours colours)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    // An empty list leaves the box with the palette it inherits; left out, the argument gives a
    // navy caption.
    if (colours.size() > 0)
        setColours(box, colours);
    return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry, Colours colours)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    setColours(l, colours);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // The default QRect is invalid, so a button given no place keeps the geometry its layout
    // assigns.
    if (geometry.isValid())
        b->setGeometry(geometry);
    // Enter in a list, a box or the port list must not press a button by itself.
    b->setAutoDefault(false);
    return b;
}

} // namespace Look
