// SPDX-License-Identifier: GPL-3.0-or-later

#include "comlock.h"

#include "fileio.h"
#include "linkmessages.h"
#include "privatefolder.h"
#include "runtimefolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// In the temporary folder anyone may have made that folder first, or put a link there: only a real folder of this
// user's that nobody else may enter will do. Made when missing. The same for XDG_RUNTIME_DIR, which su or sudo -E
// may leave pointing at another user's folder, and for the lock folder inside.
bool privateFolder(const QString &folder, QString &why)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        why = LinkMessages::cannotCreateFolder(folder) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!isOwnPrivateFolder(folder)) {
        why = LinkMessages::unsafeRuntimeFolder(folder);
        return false;
    }
    return true;
}

} // namespace

QString ComLock::folder()
{
    return suiteRuntimeFolder();
}

QString ComLock::pathFor(int portNumber)
{
    return folder() + QStringLiteral("/COM%1.lock").arg(portNumber);
}

ComLock::Result ComLock::acquire(int portNumber, qint64 holderPid)
{
    release();
    m_holder = 0;
    m_errorText.clear();
    // The number names the file: only the numbers a COM port can have, so that no caller can make up file names.
    if (portNumber < MinPort || portNumber > MaxPort) {
        m_errorText = LinkMessages::portOutOfRange(static_cast<uint>(portNumber));
        return Result::Failed;
    }
    const QString path = pathFor(portNumber);
    const QString lockFolder = folder();
    const QString runtime = userRuntimeFolder();
    if (runtimeFolderIsFallback()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("%s", qPrintable(LinkMessages::noRuntimeFolder(runtime)));
        }
    }
    if (!privateFolder(runtime, m_errorText) || !privateFolder(lockFolder, m_errorText))
        return Result::Failed;
    // Never through a link: the file is ours, in our folder, or nothing.
    const int fd = openRetrying(QFile::encodeName(path), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_errorText = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[32] = {};
        const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        if (got > 0)
            m_holder = QByteArray(text, got).trimmed().toLongLong();
        return Result::HeldByOther;
    }
    // The file stays when released: removing it would race with a program that has just opened it.
    const QByteArray pid = QByteArray::number(holderPid > 0 ? holderPid : static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || !writeAll(fd, pid).ok()) {
        // The flock still keeps others out; only the process id they are told is missing.
    }
    m_fd = fd;
    m_portNumber = portNumber;
    return Result::Taken;
}

void ComLock::release()
{
    if (m_fd < 0)
        return;
    // Empty before letting go, so that nobody reads our id after we left.
    if (::ftruncate(m_fd, 0) != 0) {
        // Harmless: the next holder writes its own id over it.
    }
    ::close(m_fd);
    m_fd = -1;
    m_portNumber = 0;
}
