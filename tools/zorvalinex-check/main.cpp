// SPDX-License-Identifier: GPL-3.0-or-later

#include "checkmessages.h"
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
    // An unset, empty or "dumb" TERM turns colours off. So does a non-empty NO_COLOR, or output
    // that is not a terminal, such as a pipe.
    const QByteArray term = qgetenv("TERM");
    return ::isatty(STDOUT_FILENO) && qEnvironmentVariableIsEmpty("NO_COLOR") && !term.isEmpty() && term != "dumb";
}

int terminalWidth()
{
    // Asks the terminal for its columns. A failed query or fewer than 40 columns falls back to
    // 100, and more than 120 columns is capped at 120.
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
    parser.setApplicationDescription(CheckMessages::Description + SetupChecks::exitStatusHelp());
    parser.addHelpOption();
    parser.addVersionOption();
    // Any positional argument is refused as well as unknown options. With no parser error text,
    // NoArguments explains the refusal, and the exit status is BadCommandLine (5).
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString error = parser.errorText().isEmpty() ? CheckMessages::NoArguments : parser.errorText();
        std::fputs(CheckMessages::badCommandLine(error).toLocal8Bit().constData(), stderr);
        return static_cast<int>(CheckStatus::BadCommandLine);
    }
    // showHelp and showVersion end the process themselves, so the checks run only when neither
    // option is given.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    // The exit status is the report's status, so a script gets 0 only when a download could start.
    const CheckReport report = SetupChecks::run(SystemView::thisMachine());
    std::fputs(formatReport(report, terminalWidth(), wantsColour()).toLocal8Bit().constData(), stdout);
    return static_cast<int>(report.status);
}
