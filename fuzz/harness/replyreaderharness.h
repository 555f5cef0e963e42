// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Feeds the bytes to the reply reader as a link would: the first byte picks how the link ends after the last piece
// (quiet, a stop, a lost link), the second how the bytes are split into pieces. Holds the reply to a plain model:
// everything up to the first CR is the reply and everything after it stays for the next one; without a CR every
// byte is consumed and the wait ends as the link did, a quiet link only once the limit passed.
// Returns the first broken invariant, or nothing.
QByteArray checkReplyReader(QByteArrayView data);
