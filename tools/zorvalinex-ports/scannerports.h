// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluez.h"
#include "portmap.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class StopFlag;
class QTextStream;

// One paired device, or one COM number of ports.conf whose device is not a paired one, as the window lists it.
struct ScannerRow
{
    enum class State { Paired, NotPaired, Unknown, DevicePresent, DeviceMissing };
    QString address; // or, for a device file, its path
    QString name;
    bool offersSpp = false;
    bool connected = false;
    int comNumber = 0; // 0: none
    State state = State::Paired;

    bool isDevice() const { return state == State::DevicePresent || state == State::DeviceMissing; }
};

// The paired devices, by name, each with the COM number ports.conf gives it; then every other COM number of
// ports.conf, by number, with the state of its device. bluetoothAvailable: whether objects is bluetoothd's list;
// without it nothing is known of the Bluetooth entries' scanners.
QList<ScannerRow> scannerRows(const Bluez::Objects &objects, const PortMap &map, bool bluetoothAvailable = true);

// Changes to the user's ports.conf; the site-wide files are only read.
struct PortChange
{
    bool ok = false;
    QString error; // for the operator
};
PortChange assignPort(int number, const PortTarget &target);
PortChange removePort(int number);

// Connects to COM n, sends the version query and waits 3 s for the reply, as TK4-MX's Version does.
struct VersionTest
{
    enum class Result { Reply, CannotOpen, NoReply };
    Result result = Result::NoReply;
    QByteArray reply;
    QString reason; // with CannotOpen: why, in the operator's words
};
VersionTest testPort(int number, const StopFlag *stop = nullptr);

// The verbs without a window (list, assign, remove, test); arguments without the program. Returns the exit status.
int runVerb(const QStringList &arguments, QTextStream &out, QTextStream &err);
// Whether the arguments ask for a verb rather than the window.
bool isVerb(const QStringList &arguments);
