// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The account this process runs as, from the user database (which may be LDAP or another service, not only
// /etc/passwd).
struct UserAccount
{
    uid_t uid = 0;
    // The login name as the database holds it; empty when the database does not know the user (a container
    // started with a bare number).
    QByteArray name;
    // The account's primary group; the process's own group when the database does not know the user.
    gid_t primaryGroup = 0;

    // The login name for texts and file names, or the number when there is no name.
    QString displayName() const { return name.isEmpty() ? QString::number(uid) : QString::fromLocal8Bit(name); }
};

UserAccount currentUserAccount();
