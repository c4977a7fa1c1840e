#include "OsUser.h"

#include <unistd.h>

namespace os {

QString OsUser::currentUserId()
{
    return QString::number(::getuid());
}

bool OsUser::isSuperUser()
{
    return ::geteuid() == 0;
}

} // namespace os
