// SPDX-License-Identifier: GPL-3.0-or-later

// How much CPU the waits burn while nothing happens. Dravon and the manager spend almost all of their life in
// these waits (the protocol's fixed pauses, a scanner that is away), so a wait that spins instead of sleeping
// shows up here long before anyone notices a warm laptop.
//
// Usage: SPP_PORTS_DIR=<folder with COM1 of a silent scanner-sim> wait_bench [milliseconds per wait]

#include "serialport.h"
#include "waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void measure(const char *label, int ms, const std::function<const char *()> &wait)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const char *outcome = wait();
    const double wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    // One line per wait; the driver script reads the key=value pairs.
    std::printf("wait %-24s ms=%d wall_s=%.3f cpu_s=%.4f outcome=%s\n", label, ms, wallSeconds, cpu, outcome);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int ms = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (ms <= 0) {
        std::fprintf(stderr, "wait_bench: the wait length must be a positive number of milliseconds\n");
        return 2;
    }

    SerialPort port;
    if (!port.setSettings(QStringLiteral("9600,n,8,1")) || !port.setPortNumber(1) || !port.openPort()) {
        std::fprintf(stderr, "wait_bench: cannot open COM1 (is SPP_PORTS_DIR set to a silent scanner-sim?): %s\n",
                     qPrintable(port.errorText()));
        return 1;
    }

    measure("pauseMs", ms, [&] { return pauseMs(ms) ? "elapsed" : "stopped"; });
    measure("waitForInput", ms, [&] {
        switch (waitForInput(port, ms)) {
        case WaitResult::Timeout:
            return "timeout";
        case WaitResult::Input:
            return "input";
        case WaitResult::Stopped:
            return "stopped";
        case WaitResult::LinkLost:
            return "link-lost";
        }
        return "?";
    });
    // The cycle's one-second answer waits block on the descriptor instead of the event loop.
    measure("waitForReadyRead", ms, [&] { return port.waitForReadyRead(ms) ? "input" : "timeout"; });
    port.closePort();
    return 0;
}
