#pragma once

#include "os_global.h"

#include <QString>

namespace os {

// The user this process runs as. Any thread.
class KORVELOS_EXPORT OsUser
{
public:
    // Names the user uniquely on this machine: the numeric user id on POSIX, the security
    // identifier ("S-1-5-21-...") on Windows. Empty when it cannot be read.
    static QString currentUserId();
    // True for the POSIX superuser (effective user id 0); false on Windows, where the
    // browser's sandbox works for administrators too.
    static bool isSuperUser();
};

} // namespace os
