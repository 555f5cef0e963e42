// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The first invariant one input broke, with the bytes that show it; empty while all hold.
class Invariants
{
public:
    // Notes what when holds is false; only the first failure is kept. Returns holds.
    bool check(bool holds, const char *what, QByteArrayView detail = {});
    // check(got == want) with both sides in the failure.
    bool checkEqual(QByteArrayView got, QByteArrayView want, const char *what);
    bool checkEqual(qint64 got, qint64 want, const char *what);

    bool held() const { return m_failure.isEmpty(); }
    const QByteArray &failure() const { return m_failure; }

private:
    QByteArray m_failure;
};

// Bytes as readable text: printable ASCII as it is, everything else as \xNN; long texts are shortened.
QByteArray printable(QByteArrayView bytes);
