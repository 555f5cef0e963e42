// SPDX-License-Identifier: GPL-3.0-or-later
// core.h and the Qt Gui and Qt Widgets headers the windows and their tests include most, for the targets that link
// Qt Gui.
#pragma once

#include "core.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
