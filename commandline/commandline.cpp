// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include "commandlinemessages.h"
#include "suiteversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
                            CommandLineMessages::HelpOption};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, CommandLineMessages::VersionOption};
};

void setUp(QCommandLineParser &parser, const Options &options)
{
    // Qt's own options such as -reverse or -stylesheet reach us too; read as clusters of one-letter options they
    // would hold a "v" or an "h".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.help);
    parser.addOption(options.version);
}

void print(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    std::fflush(stdout);
}

} // namespace

CommandLineRequest commandLineRequest(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options options;
    setUp(parser, options);
    // An unknown option or an extra argument makes parse() return false; it is ignored on purpose.
    parser.parse(arguments);
    if (parser.isSet(options.help))
        return CommandLineRequest::Help;
    if (parser.isSet(options.version))
        return CommandLineRequest::Version;
    return CommandLineRequest::Start;
}

QString suiteVersion()
{
    return QStringLiteral(SUITE_VERSION);
}

bool answerCommandLine(int &argc, char **argv, const QString &description)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLineRequest request = commandLineRequest(arguments);
    if (request == CommandLineRequest::Start)
        return false;
    // The help names the program as it was called, which it takes from an application object; one without windows,
    // since the program ends right after.
    QCoreApplication app(argc, argv);
    if (request == CommandLineRequest::Version) {
        print(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), suiteVersion()));
        return true;
    }
    QCommandLineParser parser;
    const Options options;
    setUp(parser, options);
    parser.setApplicationDescription(description);
    print(parser.helpText());
    return true;
}
