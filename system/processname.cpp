// SPDX-License-Identifier: GPL-3.0-or-later

#include "processname.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The kernel keeps at most this many characters of a program's name in comm.
constexpr qsizetype CommLength = 15;

} // namespace

QString programNameOf(qint64 pid, const QString &procFolder)
{
    if (pid <= 0)
        return {};
    const QString process = QStringLiteral("%1/%2/").arg(procFolder).arg(pid);
    QFile commFile(process + QStringLiteral("comm"));
    QString comm;
    if (commFile.open(QIODevice::ReadOnly))
        comm = QString::fromLocal8Bit(commFile.read(256)).trimmed();
    // comm cuts "zorvalinex-ports" to "zorvalinex-port"; the program's file gives the whole name, where this user may
    // read it. A program replaced on disk since it started reads "<name> (deleted)".
    QString exe = QFileInfo(QFile::symLinkTarget(process + QStringLiteral("exe"))).fileName();
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (comm.isEmpty() || (comm.size() == CommLength && exe.startsWith(comm)))
        return exe.isEmpty() ? comm : exe;
    return comm;
}
