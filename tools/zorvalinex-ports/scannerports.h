// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "portmap.h"
#include "scannerlist.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class StopFlag;
class QTextStream;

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
