// SPDX-License-Identifier: GPL-3.0-or-later

#include "setupchecks.h"
#include "suiteversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Colours only for a person at a terminal who has not asked for none.
bool wantsColour()
{
    const QByteArray term = qgetenv("TERM");
    return ::isatty(STDOUT_FILENO) && qEnvironmentVariableIsEmpty("NO_COLOR") && !term.isEmpty() && term != "dumb";
}

int terminalWidth()
{
    winsize size = {};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 40)
        return std::min<int>(size.ws_col, 120);
    return 100;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvalinex-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SUITE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tells what on this computer stands between Dravon and a download: the settings Dravon would "
                       "use (kovwiz.cfg, searched from the current folder), and for every scanner port COM 1-255 "
                       "that exists whether this user may open it, whether another program or a stale lock file "
                       "holds it, and whether ModemManager may probe it; with the fix for each. It only reads: no "
                       "port is opened and nothing is changed. COM n is /dev/rfcomm(n-1), or $SPP_PORTS_DIR/COMn "
                       "when SPP_PORTS_DIR is set.\n\n") +
        SetupChecks::exitStatusHelp());
    parser.addHelpOption();
    parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString error =
            parser.errorText().isEmpty() ? QStringLiteral("no arguments are taken") : parser.errorText();
        std::fprintf(stderr, "zorvalinex-check: %s\nTry zorvalinex-check --help.\n", qPrintable(error));
        return static_cast<int>(CheckStatus::BadCommandLine);
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const CheckReport report = SetupChecks::run(SystemView::thisMachine());
    std::fputs(formatReport(report, terminalWidth(), wantsColour()).toLocal8Bit().constData(), stdout);
    return static_cast<int>(report.status);
}
