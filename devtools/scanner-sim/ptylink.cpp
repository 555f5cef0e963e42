// SPDX-License-Identifier: GPL-3.0-or-later

#include "ptylink.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

PtyLink::~PtyLink()
{
    close();
}

bool PtyLink::open(const QString &dir, int port, QString &error)
{
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    const QString linkPath = QDir(dir).absoluteFilePath(QStringLiteral("COM%1").arg(port));
    const QByteArray encodedLink = QFile::encodeName(linkPath);
    if (!m_lock.take(linkPath + QStringLiteral(".lock"), linkPath, error))
        return false;

    struct stat existing;
    if (::lstat(encodedLink.constData(), &existing) == 0) {
        // We hold the lock, so a link there was left by a simulator that was killed and may go; anything else is
        // not ours to remove.
        if (!S_ISLNK(existing.st_mode)) {
            error = QStringLiteral("%1 exists and is not a link").arg(linkPath);
            return false;
        }
        ::unlink(encodedLink.constData());
    }

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        error = systemErrorText("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        error = systemErrorText("grantpt/unlockpt");
        close();
        return false;
    }
    const char *slaveName = ::ptsname(m_master);
    if (!slaveName) {
        error = systemErrorText("ptsname");
        close();
        return false;
    }
    const QByteArray slavePath(slaveName);

    // Holding the slave open ourselves keeps the line up between clients: without it the master reports
    // EIO whenever no client has the device open, and the first client's close would hang the line up.
    m_slave = ::open(slavePath.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        error = systemErrorText("open slave");
        close();
        return false;
    }
    // Raw: no echo of what the client writes, and CR stays CR in both directions.
    struct termios mode;
    if (::tcgetattr(m_slave, &mode) != 0) {
        error = systemErrorText("tcgetattr");
        close();
        return false;
    }
    ::cfmakeraw(&mode);
    if (::tcsetattr(m_slave, TCSANOW, &mode) != 0) {
        error = systemErrorText("tcsetattr");
        close();
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = systemErrorText("fcntl");
        close();
        return false;
    }
    if (::symlink(slavePath.constData(), encodedLink.constData()) != 0) {
        error = systemErrorText("symlink");
        close();
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

void PtyLink::close()
{
    if (!m_linkPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_linkPath).constData());
        m_linkPath.clear();
    }
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    m_lock.release();
}

bool PtyLink::dropClient()
{
    close();
    return false;
}

int PtyLink::unreadByClient() const
{
    int waiting = 0;
    if (m_slave < 0 || ::ioctl(m_slave, TIOCINQ, &waiting) != 0)
        return 0;
    return waiting;
}
