// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt Core and standard headers most files of the suite include, compiled once per build for every target that
// does not link Qt Gui. Nothing of Qt Gui or Qt Widgets here: the widget-free libraries use this one, and their guard
// must still stop any window header they include themselves.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
