// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannersim.h"
#include "simoptions.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t liveRequested = 0;

extern "C" void requestStop(int)
{
    stopRequested = 1;
}

extern "C" void requestLive(int)
{
    liveRequested = 1;
}

// The stop and live signals stay blocked except inside ppoll(), so none can slip in between the check and the wait.
bool installStopSignals(sigset_t &waitMask)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stopSignals, signal);
        if (sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    struct sigaction live = {};
    live.sa_handler = requestLive;
    sigemptyset(&live.sa_mask);
    sigaddset(&stopSignals, SIGUSR1);
    if (sigaction(SIGUSR1, &live, nullptr) != 0)
        return false;
    // A test harness that stops reading our stdout must not kill us before the link is removed.
    std::signal(SIGPIPE, SIG_IGN);
    if (sigprocmask(SIG_BLOCK, &stopSignals, &waitMask) != 0)
        return false;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigdelset(&waitMask, signal);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scanner-sim"));

    SimOptions options;
    QString error;
    if (!parseSimOptions(QCoreApplication::arguments(), options, error)) {
        std::fprintf(stderr, "scanner-sim: %s\n", qPrintable(error));
        return 2;
    }
    sigset_t waitMask;
    if (!installStopSignals(waitMask)) {
        std::perror("scanner-sim: signals");
        return 1;
    }
    ScannerSim scanner(options);
    if (!scanner.open(error)) {
        std::fprintf(stderr, "scanner-sim: %s\n", qPrintable(error));
        return 1;
    }
    // Tests wait for this line: from here on the link can be opened.
    std::printf("ready %s\n", QFile::encodeName(scanner.linkName()).constData());
    std::fflush(stdout);
    return scanner.run(waitMask, stopRequested, liveRequested);
}
