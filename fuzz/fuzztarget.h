// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QByteArrayView fuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A broken invariant stops the fuzzer as a crash does, so that it keeps the input that shows it.
inline int stopOnBroken(const QByteArray &failure)
{
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "broken invariant: %s\n", failure.constData());
    std::abort();
}
