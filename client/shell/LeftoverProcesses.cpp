#include "LeftoverProcesses.h"

#include <lumo/DPrintLog.h>

#include <QHash>
#include <QSet>

LeftoverProcesses::LeftoverProcesses(const QString &programFolder, const QString &clientExe,
                                     const QString &helperExe, qint64 selfPid)
    : m_programFolder(programFolder)
    , m_clientExe(clientExe)
    , m_helperExe(helperExe)
    , m_selfPid(selfPid)
{ }

bool LeftoverProcesses::isOwnProgram(const os::ProcessEntry &entry, const QString &exeName) const
{
    return entry.pid != m_selfPid && entry.ownedByCurrentUser && entry.exeName == exeName
        && os::OsProcess::runsFrom(entry, m_programFolder);
}

QList<os::ProcessEntry> LeftoverProcesses::choose(const QList<os::ProcessEntry> &processes) const
{
    QList<os::ProcessEntry> chosen;
    QSet<qint64> ending;
    QHash<qint64, os::ProcessEntry> byPid;
    for (const os::ProcessEntry &entry : processes) {
        byPid.insert(entry.pid, entry);
        if (isOwnProgram(entry, m_clientExe)) {
            chosen << entry;
            ending.insert(entry.pid);
        }
    }
    for (const os::ProcessEntry &entry : processes) {
        if (!isOwnProgram(entry, m_helperExe))
            continue;
        // A helper belongs to the client that started it. One whose client keeps running, in
        // whatever folder, stays; an orphan or the helper of a client ended here goes.
        const auto parent = byPid.constFind(entry.parentPid);
        const bool inUse = parent != byPid.constEnd() && parent->exeName == m_clientExe
            && !ending.contains(parent->pid);
        if (!inUse)
            chosen << entry;
    }
    return chosen;
}

int LeftoverProcesses::endAll() const
{
    int ended = 0;
    for (const os::ProcessEntry &entry : choose(os::OsProcess::list())) {
        const bool ok = os::OsProcess::terminate(entry.pid, 0);
        LUMO_LOG(4, "left over from an earlier run: %s (process %lld)%s",
                 qUtf8Printable(entry.exePath), static_cast<long long>(entry.pid),
                 ok ? " ended" : " could not be ended");
        if (ok)
            ++ended;
    }
    return ended;
}
