// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of a program of the suite. Only --help and --version mean anything: every other
// argument is ignored, so a desktop or a script that passes something extra still gets the program as it is.
enum class CommandLineRequest { Start, Help, Version };

// Reads the command line; arguments[0] is the program.
CommandLineRequest commandLineRequest(const QStringList &arguments);

// The suite's version, taken from the project.
QString suiteVersion();

// Answers --help or --version on standard output before any window exists, so that both work without a display.
// The application name must be set already. Returns true when it answered and the program should end with 0.
bool answerCommandLine(int &argc, char **argv, const QString &description);
