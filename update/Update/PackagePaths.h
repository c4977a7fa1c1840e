#pragma once

#include <QString>

namespace Update {

// Names and places of an update package in the updater's work folder, "ClientInstall" in the
// program folder:
//   zip package        ClientInstall/<name>.zip, unpacked into ClientInstall/<name>/
//   installer package  ClientInstall/<name>.<installer suffix>, started as it is
// The installer suffix is the platform's: "exe" on Windows, "run" elsewhere.
// Any thread.
class PackagePaths
{
public:
    static constexpr const char *WorkFolderName = "ClientInstall";

    static QString installerSuffix();
    static QString GetInstallFolder(const QString &programFolder);

    // The last part of the address's path, cut before its first "." unless the "." leads:
    // ".../KorvelSetup_V1.2.zip" gives "KorvelSetup_V1". Empty when the path is empty or ends
    // in "/", or when the part could name a folder ("..") or another drive or folder on some
    // system ("\", ":"). Query and fragment play no part.
    static QString GetPackageName(const QString &url);
    // An address with ".<installer suffix>" anywhere is an installer, started as it comes.
    static bool IsInstallerPackage(const QString &url);
    static QString GetPackageFilePath(const QString &installFolder, const QString &name,
                                      const QString &extension);
    static QString GetPackageDir(const QString &installFolder, const QString &name);

    // The installer in an unpacked package, relative to dir: the files ending in
    // ".<installer suffix>", the shallowest first and by name within a folder. Empty when
    // there is none.
    static QString FindInstallerExe(const QString &dir);
};

} // namespace Update
