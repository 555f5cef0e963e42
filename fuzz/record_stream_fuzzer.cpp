// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzztarget.h"
#include "recordstreamharness.h"

// Any bytes from the scanner, in any pieces: the records and counts a plain cut at CR gives, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return stopOnBroken(checkRecordStream(fuzzBytes(data, size)));
}
