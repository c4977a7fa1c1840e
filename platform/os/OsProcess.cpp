#include "OsProcess.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace os {

int OsProcess::terminateByName(const QString &exeFileName)
{
    if (exeFileName.isEmpty())
        return 0;
    const qint64 self = currentPid();
    int ended = 0;
    for (const ProcessEntry &entry : list()) {
        if (entry.pid != self && entry.ownedByCurrentUser && entry.exeName == exeFileName
            && terminate(entry.pid, 0))
            ++ended;
    }
    return ended;
}

bool OsProcess::runsFrom(const ProcessEntry &entry, const QString &folder)
{
    if (entry.exePath.isEmpty() || folder.isEmpty())
        return false;
    const QString exeFolder = QFileInfo(QFileInfo(entry.exePath).canonicalFilePath()).path();
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    if (exeFolder.isEmpty() || wanted.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return exeFolder.compare(wanted, Qt::CaseInsensitive) == 0;
#else
    return exeFolder == wanted;
#endif
}

QString OsProcess::executableFileName(const QString &baseName)
{
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

} // namespace os
