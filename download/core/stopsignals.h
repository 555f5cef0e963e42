// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP, as the desktop session sends them at logout or shutdown, turned into a Qt signal in the
// event loop, so that such an end runs the same orderly stop as Esc. The handler only writes the signal's number
// into a pipe (a self-pipe): nothing else is safe inside a signal handler.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    // Catches the signals from now on; what arrives before a StopSignals exists waits in the pipe. Call it first
    // thing in main(), so that no signal finds the default action (an end without a word) after it.
    static bool catchSignals();

    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

Q_SIGNALS:
    void arrived(int signal);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
