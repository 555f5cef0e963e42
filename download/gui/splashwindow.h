// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cycletiming.h"

#include <QDialog>

// The splash shown before the main window when the configuration asks for it, for shownMs.
class SplashWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SplashWindow(int shownMs = CycleTiming{}.SplashMs, QWidget *parent = nullptr);
};
