// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

struct OpenedWindow
{
    QString name; // objectName of the window that was open, empty when none was
    bool modalTopLevel = false;
    QPoint centre;
};

// Runs open(), which must block in a modal window, notes that window and closes it with its Quit button.
OpenedWindow openAndQuit(const std::function<void()> &open);

// The opener's centre lies within a few pixels of the opened window's (frames of odd and even sizes).
bool centredOn(const OpenedWindow &opened, const QWidget &opener);
