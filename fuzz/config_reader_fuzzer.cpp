// SPDX-License-Identifier: GPL-3.0-or-later

#include "configreaderharness.h"
#include "fuzztarget.h"

// Any bytes at all must read into a record, or fail to, without a crash or a hang, and keep the reader's promises.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return stopOnBroken(checkConfigReader(fuzzBytes(data, size)));
}
