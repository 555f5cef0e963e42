// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class SerialPort;

// Why the port could not be opened, in the operator's words: the device tried, what stands in the way and what to
// do about it. Both talking programs show it under their fixed connection error text.
QString openFailureDetail(const SerialPort &port);

// The last line of every connection error: the command that tells what is wrong with the set-up.
QString setupCheckHint();
