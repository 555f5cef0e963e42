// SPDX-License-Identifier: GPL-3.0-or-later

#include "formatterharness.h"
#include "fuzztarget.h"

// Any settings and records: a line as the layout says, or the record itself, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return stopOnBroken(checkRecordFormatter(fuzzBytes(data, size)));
}
