// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

// The About window: the logo and what the suite is. Only its Quit button closes it.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);

public Q_SLOTS:
    // Esc and the like: the window stays.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Opens the About window modally, centred on the window that opens it, and returns when it is closed.
void showAboutWindow(QWidget *parent);
