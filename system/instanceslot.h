// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Which of a program's copies running at once this one is: the lowest number from 0 that no other running copy
// holds, kept while this object lives. A copy that ends, or dies, frees its number with its flock on
// <folder>/<program>-copy-<n>.lock. The copies' windows use it to open side by side instead of exactly on top of each
// other.
class InstanceSlot
{
public:
    // At most `most` numbers are tried; past them, and where the folder cannot be used, the number is 0.
    InstanceSlot(const QString &folder, const QString &program, int most = 16);
    ~InstanceSlot();
    InstanceSlot(const InstanceSlot &) = delete;
    InstanceSlot &operator=(const InstanceSlot &) = delete;

    int number() const { return m_number; }

private:
    int m_fd = -1;
    int m_number = 0;
};
