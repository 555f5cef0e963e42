// SPDX-License-Identifier: GPL-3.0-or-later

#include "splashwindow.h"

#include "cycletiming.h"
#include "dravonmessages.h"

#include <QLabel>
#include <QScreen>
#include <QTimer>

SplashWindow::SplashWindow(QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(4935 / 15, 2430 / 15);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(12);
    font.setBold(true);
    const std::pair<int, QString> lines[] = {
        {300, DravonMessages::SplashName},
        {780, DravonMessages::SplashProduct},
        {1560, DravonMessages::SplashAddress},
    };
    for (const auto &[top, text] : lines) {
        auto *line = new QLabel(text, this);
        line->setFont(font);
        line->setAlignment(Qt::AlignCenter);
        line->setGeometry(120 / 15, top / 15, 4635 / 15, 375 / 15);
    }
    if (const QScreen *screen = this->screen()) {
        QRect area = frameGeometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &QDialog::accept);
    timer->start(CycleTiming::SplashMs);
}
