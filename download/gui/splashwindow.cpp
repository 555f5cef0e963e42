// SPDX-License-Identifier: GPL-3.0-or-later

#include "splashwindow.h"

#include "dravonmessages.h"
#include "look.h"
#include "windowplacement.h"

#include <QLabel>
#include <QTimer>

SplashWindow::SplashWindow(int shownMs, QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(Look::pixels(4935), Look::pixels(2430));
    QFont font = Look::designedFont();
    font.setPointSize(12);
    font.setBold(true);
    // Each line's top, as handed to Look::twips below, paired with its text; all three share the
    // same left edge, width and height, so only the top sets them apart.
    const std::pair<int, QString> lines[] = {
        {300, DravonMessages::SplashName},
        {780, DravonMessages::SplashProduct},
        {1560, DravonMessages::SplashAddress},
    };
    for (const auto &[top, text] : lines) {
        auto *line = new QLabel(text, this);
        line->setFont(font);
        line->setAlignment(Qt::AlignCenter);
        line->setGeometry(Look::twips(120, top, 4635, 375));
    }
    // Runs once the size is fixed, so the placement works with the final size.
    centreOnOpener(this, parent);
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setSingleShot(true);
    // The single-shot timeout accepts the dialog after shownMs, which ends a modal exec() with no
    // key or click; as the dialog's child the timer goes with it.
    connect(timer, &QTimer::timeout, this, &QDialog::accept);
    timer->start(shownMs);
}
