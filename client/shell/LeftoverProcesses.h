#pragma once

#include <os/OsProcess.h>

#include <QList>
#include <QString>

// What an earlier client of this program folder may have left running: other client
// processes and notification helpers that no running client uses. Only the current user's
// processes of this program folder are looked at, so the clients of other users and
// programs of the same name elsewhere are never touched. Meant to run once this client holds
// its single-instance key: a client of this folder that still runs then is a leftover (one
// folder runs one program type, and this process holds that type's key now).
// Any thread.
class LeftoverProcesses
{
public:
    LeftoverProcesses(const QString &programFolder, const QString &clientExe,
                      const QString &helperExe, qint64 selfPid);

    // The processes to end among the given ones: other clients of the folder, and helpers of
    // the folder whose parent is not a client that keeps running.
    QList<os::ProcessEntry> choose(const QList<os::ProcessEntry> &processes) const;
    // Ends what choose() picks among the running processes, logging each; returns how many
    // were ended.
    int endAll() const;

private:
    bool isOwnProgram(const os::ProcessEntry &entry, const QString &exeName) const;

    QString m_programFolder;
    QString m_clientExe;
    QString m_helperExe;
    qint64 m_selfPid;
};
