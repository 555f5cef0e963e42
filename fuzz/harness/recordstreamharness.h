// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Feeds the bytes to the download's record stream as a scanner would send them: the first byte picks plain or
// quantity download, how the download ends (silence, not read to its end, Esc) and the record bound, the second how
// the bytes are split into pieces. Holds the records, lines and counts to a plain model of cutting at CR: every
// event at the byte that causes it and in order, the counts right at every piece's end, no record with CR or NUL,
// complete records plus those cut off at the bound equal to the CRs, and every record in some line.
// Returns the first broken invariant, or nothing.
QByteArray checkRecordStream(QByteArrayView data);
