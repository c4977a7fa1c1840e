#pragma once

#include <QJsonArray>
#include <QString>

namespace Demo {

// The app store's packages: the zip files of one folder, described by its "manifest.json":
//   {"packages": [{"name": "Alboro", "version": "1.0.1", "lowestVersion": "1.0.0",
//                  "forceUpdate": 0, "menuKeys": ["video"],
//                  "newer": {"version": "1.0.2", "file": "Alboro-1.0.2.zip"}}]}
// A package is offered only when "<name>.zip" lies in the folder. An entry without
// "menuKeys" is offered for every key; a zip without an entry is offered for every key as
// version "1.0.0". An entry's "newer" release (its own "version", "file", and optionally
// "lowestVersion" and "forceUpdate") is offered instead when the caller asks for newer
// releases and its file lies in the folder; a file named as a newer release is no package of
// its own. Folder and manifest are read at each call, so packages can be dropped in while the
// service runs. Any thread; no state besides the folder.
class PackageCatalog
{
public:
    explicit PackageCatalog(const QString &folder);

    QString folder() const { return m_folder; }

    // The "microApplicationList" for one key; downloadBase is the address that
    // "/download/<file>" is appended to.
    QJsonArray list(const QString &menuKey, const QString &downloadBase,
                    bool offerNewer = false) const;

private:
    QString m_folder;
};

} // namespace Demo
