// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Takes the formatter's settings from the first bytes (separator codes with NONE and codes out of range, fixed lengths,
// fillers, alignments, the quantity mode) and the records from the rest, cut at CR. Checks each line against a plain
// model of the line layout and the promises of the interface: lineFor is formatRecord's line or the record itself, a
// record with four semicolons comes back unchanged, a quantity is plain decimal text. Returns the first broken
// invariant, or nothing.
QByteArray checkRecordFormatter(QByteArrayView data);
