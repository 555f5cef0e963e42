// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Reads the bytes as a configuration file in several ways and checks what the reader promises: no field beyond its
// bound, the same result however the bytes arrive, a failing read never passing for another complete file, and a
// complete file written back and read again giving the same settings. Returns the first broken invariant, or nothing.
QByteArray checkConfigReader(QByteArrayView data);
