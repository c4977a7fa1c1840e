#include "OsProcess.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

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
    // The folder, not the file: an installer may have replaced the executable meanwhile.
    const QString exeFolder
        = QFileInfo(QFileInfo(entry.exePath).absolutePath()).canonicalFilePath();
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

namespace {

bool isOwnIn(const ProcessEntry &entry, const QString &programFolder)
{
    return entry.pid != OsProcess::currentPid() && entry.ownedByCurrentUser
        && OsProcess::runsFrom(entry, programFolder);
}

} // namespace

bool OsProcess::isOwnProcessIn(qint64 pid, const QString &programFolder)
{
    if (pid <= 0)
        return false;
    for (const ProcessEntry &entry : list()) {
        if (entry.pid == pid)
            return isOwnIn(entry, programFolder);
    }
    return false;
}

bool OsProcess::terminateOwnIn(qint64 pid, const QString &programFolder, int exitCode)
{
    return isOwnProcessIn(pid, programFolder) && terminate(pid, exitCode);
}

int OsProcess::terminateOwnByNameIn(const QString &exeFileName, const QString &programFolder)
{
    if (exeFileName.isEmpty())
        return 0;
    int ended = 0;
    for (const ProcessEntry &entry : list()) {
        if (entry.exeName == exeFileName && isOwnIn(entry, programFolder)
            && terminate(entry.pid, 0))
            ++ended;
    }
    return ended;
}

bool OsProcess::terminateOwnTreeIn(qint64 pid, const QString &programFolder, int exitCode)
{
    const QList<ProcessEntry> entries = list();
    auto root = std::find_if(entries.cbegin(), entries.cend(),
                             [pid](const ProcessEntry &entry) { return entry.pid == pid; });
    if (pid <= 0 || root == entries.cend() || !isOwnIn(*root, programFolder))
        return false;
    // Collected before the parent goes: then they belong to nobody we could ask for them.
    QList<qint64> tree {pid};
    for (int i = 0; i < tree.size(); ++i) {
        for (const ProcessEntry &entry : entries) {
            if (entry.parentPid == tree.at(i) && entry.ownedByCurrentUser
                && entry.pid != currentPid() && !tree.contains(entry.pid))
                tree.append(entry.pid);
        }
    }
    const bool ended = terminate(pid, exitCode);
    for (int i = 1; i < tree.size(); ++i)
        terminate(tree.at(i), exitCode);
    return ended;
}

} // namespace os
