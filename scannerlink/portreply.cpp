// SPDX-License-Identifier: GPL-3.0-or-later

#include "portreply.h"

#include "portbytesource.h"

Reply readReply(SerialPort &port, int limitMs, const StopFlag *stop, const WaitClock &clock)
{
    // A source made for this one reply; it shares the caller's clock with the reply's limit.
    PortByteSource source(port, stop, clock);
    return readReply(source, limitMs, clock);
}
