#include "PluginInstallThread.h"

#include "PluginInfoManager.h"
#include "PluginPackageInstaller.h"

#include <QDir>
#include <QFile>

PluginInstallThread::PluginInstallThread(const PluginInfo_t &package, const QString &archive,
                                         const QString &packageFolder, const QString &programFolder,
                                         QObject *parent)
    : QThread(parent)
    , m_package(package)
    , m_strArchive(archive)
    , m_strPackageFolder(packageFolder)
    , m_strProgramFolder(programFolder)
{ }

PluginInstallThread::~PluginInstallThread()
{
    wait();
}

void PluginInstallThread::run()
{
    const PluginPackageInstaller::Result result
        = PluginPackageInstaller(m_strPackageFolder, m_strProgramFolder).install();
    // Recorded only once every file is in place; a failed record is found again as an
    // update at the next cycle.
    if (result.ok())
        PluginInfoManager::instance()->updatePluginInfo(m_package);
    QFile::remove(m_strArchive);
    QDir(m_strPackageFolder).removeRecursively();
    emit sgnInstallFinished(result.ok(), result.errorString, result.installedFiles);
}
