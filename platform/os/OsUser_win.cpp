#include "OsUser.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace os {

QString OsUser::currentUserId()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return QString();
    QString id;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid,
                                   &text)) {
            id = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return id;
}

bool OsUser::isSuperUser()
{
    return false;
}

} // namespace os
