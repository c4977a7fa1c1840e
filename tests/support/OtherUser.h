#pragma once

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace korveltest {

// Runs a program as a second local user, "nobody", for tests of what one user's processes
// may do to another's. Needs root (CI runs the tests as root) and setpriv from util-linux.
// The program and everything it loads must be readable by that user.
class OtherUser
{
public:
    // Why a process cannot be started as the other user here; empty when it can.
    static QString unavailableReason()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() != 0)
            return QStringLiteral("starting a process as another user needs root");
        if (!::getpwnam("nobody"))
            return QStringLiteral("there is no user \"nobody\"");
        if (setpriv().isEmpty())
            return QStringLiteral("setpriv (util-linux) is not installed");
        return QString();
#else
        return QStringLiteral("not implemented on this platform");
#endif
    }

    // The program and arguments that run command as the other user, for QProcess::start.
    static QString program()
    {
        return setpriv();
    }
    static QStringList arguments(const QString &command, const QStringList &commandArguments)
    {
        return QStringList {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), command}
        + commandArguments;
    }

    static uint uid()
    {
#ifdef Q_OS_UNIX
        const passwd *entry = ::getpwnam("nobody");
        return entry ? entry->pw_uid : 0;
#else
        return 0;
#endif
    }

private:
    static QString setpriv()
    {
        return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    }
};

} // namespace korveltest
