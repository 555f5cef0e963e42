// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "endnotice.h"

#include <QDBusConnection>

// Posts the notice of a run's end to the desktop's notification service on the given bus. Without a bus, or with no
// service on it, nothing is sent; the whole exchange is bounded by budgetMs, so that the program's end never waits on
// a slow or hung service for longer.
class EndNotifier
{
public:
    // The program's end waits at most this long for the desktop to take the notice.
    static constexpr int DefaultBudgetMs = 1000;

    explicit EndNotifier(QDBusConnection bus, int budgetMs = DefaultBudgetMs);

    // True when the service took the notice; false also for a notice that is not wanted.
    bool post(const EndNotice &notice);

private:
    QDBusConnection m_bus;
    int m_budgetMs;
};
