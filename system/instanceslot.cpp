// SPDX-License-Identifier: GPL-3.0-or-later

#include "instanceslot.h"

#include "runtimefolder.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceSlot::InstanceSlot(const QString &folder, const QString &program, int most)
{
    // Only in a folder nobody else may write into, inside one alike: the names are fixed, and a stranger's file or
    // link there must not be opened.
    if (!ensureOwnPrivateFolder(QFileInfo(folder).path()) || !ensureOwnPrivateFolder(folder))
        return;
    for (int number = 0; number < most; ++number) {
        const QString path = QStringLiteral("%1/%2-copy-%3.lock").arg(folder, program).arg(number);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_number = number;
            return;
        }
        ::close(fd);
    }
}

InstanceSlot::~InstanceSlot()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
