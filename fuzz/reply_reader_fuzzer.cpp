// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzztarget.h"
#include "replyreaderharness.h"

// Any bytes from the scanner, in any pieces, ended any way: the reply up to the first CR, nothing after it taken.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return stopOnBroken(checkReplyReader(fuzzBytes(data, size)));
}
