// SPDX-License-Identifier: GPL-3.0-or-later

#include "dravonmessages.h"

namespace DravonMessages {

// Words the download steps shown under "Function" and joins a port failure to the set-up check.
QString stepText(DownloadView::Step step)
{
    using Step = DownloadView::Step;
    switch (step) {
    case Step::Waiting:
        return QStringLiteral("Waiting...");
    case Step::Checking:
        return QStringLiteral("Checking Model and Data...");
    case Step::NoData:
        return QStringLiteral("No Data present exiting...");
    case Step::Downloading:
        return QStringLiteral("Downloading please wait...");
    case Step::Clearing:
        return QStringLiteral("Clearing memory...");
    case Step::Done:
        return QStringLiteral("Done...   Quit...");
    }
    // Reached only by a value outside the named steps.
    return {};
}

QString portDetail(const QString &portFailure)
{
    // The failure first, the set-up check on a line of its own.
    return portFailure + QLatin1Char('\n') + RunCheck;
}

} // namespace DravonMessages
