// The updater's command line, which carries the version answer's address, size and digest:
// a package it accepts comes from a web address, has a size and a well-formed digest, and its
// file and folder lie directly in the work folder.
#include <Update/PackagePaths.h>
#include <Update/UpdateArguments.h>

#include "FuzzEnvironment.h"

#include <QFileInfo>
#include <QUrl>

using Update::PackagePaths;
using Update::UpdateArguments;

namespace {

// path, cleaned, is an entry of folder itself.
bool directlyIn(const QString &path, const QString &folder)
{
    return QFileInfo(QDir::cleanPath(path)).path() == folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One argument per line, as the program receives them.
    const QStringList arguments = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size))
                                      .split(QLatin1Char('\n'));
    UpdateArguments::Problem tooFew = UpdateArguments::Problem::None;
    const UpdateArguments parsed = UpdateArguments::parse(arguments, &tooFew);
    if (tooFew != UpdateArguments::Problem::None)
        return 0;
    PackagePaths::IsInstallerPackage(parsed.url);
    if (parsed.checkPackage() != UpdateArguments::Problem::None)
        return 0;
    const QString scheme = QUrl(parsed.url).scheme().toLower();
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"),
               "a package from %s", qUtf8Printable(parsed.url.left(200)));
    FUZZ_CHECK(parsed.packageSize > 0, "a package without size");
    FUZZ_CHECK(parsed.sha256.isEmpty() || parsed.sha256.size() == 64, "a digest of %d digits",
               int(parsed.sha256.size()));
    const QString folder = QStringLiteral("/program/ClientInstall");
    const QString name = PackagePaths::GetPackageName(parsed.url);
    FUZZ_CHECK(
        directlyIn(PackagePaths::GetPackageFilePath(folder, name, QStringLiteral("zip")), folder)
            && directlyIn(PackagePaths::GetPackageDir(folder, name), folder),
        "package name [%s] leaves the work folder", qUtf8Printable(name.left(200)));
    return 0;
}
