// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

// The one-second splash shown before the main window when the configuration asks for it.
class SplashWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
};
