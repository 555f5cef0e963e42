// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The suite's own logo and window icon, one for all three programs, drawn rather than shipped as files.
QPixmap suiteLogo(QSize size);
QIcon suiteIcon();
