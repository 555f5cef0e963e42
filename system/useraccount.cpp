// SPDX-License-Identifier: GPL-3.0-or-later

#include "useraccount.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

UserAccount currentUserAccount()
{
    UserAccount account;
    account.uid = ::getuid();
    account.primaryGroup = ::getgid();
    // An entry can be larger than the system's hint (long group lists from a directory service): grow the buffer
    // while the call says it is too small, up to a bound.
    std::vector<char> buffer(4096);
    passwd entry = {};
    passwd *found = nullptr;
    while (::getpwuid_r(account.uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (found) {
        account.name = found->pw_name;
        account.primaryGroup = found->pw_gid;
    }
    return account;
}
