// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reply.h"
#include "waits.h"

class SerialPort;

// readReply from the port: the reply to a frame just sent, within limitMs, cut short by stop.
Reply readReply(SerialPort &port, int limitMs, const StopFlag *stop = nullptr,
                const WaitClock &clock = monotonicClock());
