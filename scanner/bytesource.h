// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where a reply's bytes come from: the serial link in the programs (scannerlink/), pieces of bytes in the tests and
// the fuzzer. The protocol's readers know no port.
class ByteSource
{
public:
    enum class Wait { Input, Timeout, Stopped, LinkLost };

    virtual ~ByteSource() = default;
    // One byte that waits, in order; false when none waits now. Never waits.
    virtual bool takeChar(char &c) = 0;
    // Waits at most ms for more bytes, and says why the wait ended.
    virtual Wait waitForInput(int ms) = 0;
};
