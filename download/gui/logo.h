#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// Our own logo and window icon, drawn rather than shipped as files.
QPixmap suiteLogo(QSize size);
QIcon suiteIcon();
