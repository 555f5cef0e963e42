// SPDX-License-Identifier: GPL-3.0-or-later

// Faults end to end against the scanner simulator, for bench/robustness.py. Each scenario runs the real windows of
// Dravon or TK4-MX (offscreen, message boxes answered as the tests answer them, lock files in a folder of the run's
// own) and prints one JSON line per run: what the operator saw, the exit status, what reached the file or the list,
// whether the scanner's memory was cleared, and any problem found.
//
// Usage: robustness_driver dravon|manager <scenario> [--seed N] [--dir FOLDER] [--fsize-limit BYTES] [--gap MS]
//                          [--command CAPTION]
//        robustness_driver list

#include "faultrow.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const std::pair<const char *, const FaultScenarios &> programs[] = {{"dravon", dravonScenarios()},
                                                                        {"manager", managerScenarios()}};
    if (args.size() == 2 && args.at(1) == QLatin1String("list")) {
        for (const auto &[program, scenarios] : programs) {
            for (const auto &entry : scenarios)
                std::printf("%s %s\n", program, qPrintable(entry.first));
        }
        return 0;
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: robustness_driver dravon|manager <scenario> [options] | list\n");
        return 2;
    }
    FaultOptions options;
    for (qsizetype i = 3; i + 1 < args.size(); i += 2) {
        const QString &name = args.at(i);
        const QString &value = args.at(i + 1);
        if (name == QLatin1String("--seed"))
            options.seed = value.toUInt();
        else if (name == QLatin1String("--dir"))
            options.dir = value;
        else if (name == QLatin1String("--fsize-limit"))
            options.fsizeLimit = value.toLongLong();
        else if (name == QLatin1String("--gap"))
            options.gapMs = value.toInt();
        else if (name == QLatin1String("--command"))
            options.command = value;
    }
    for (const auto &[program, scenarios] : programs) {
        const auto scenario = scenarios.find(args.at(2));
        if (args.at(1) == QLatin1String(program) && scenario != scenarios.end()) {
            scenario->second(options);
            return 0;
        }
    }
    std::fprintf(stderr, "robustness_driver: no scenario %s %s\n", qPrintable(args.at(1)), qPrintable(args.at(2)));
    return 2;
}
