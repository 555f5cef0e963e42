// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

enum class FileNameCheck { Accepted, FolderMissing };

// Whether the download program can create its output file under this name (relative names from the working
// directory). A file of that name is never touched, since the download program may append to it; for a new
// name a trial file is created exclusively, without following a link placed there, and removed again. Only a
// folder that does not exist refuses the name; any other failure (no right to write, ...) accepts it.
FileNameCheck checkOutputFileName(const QString &name);
