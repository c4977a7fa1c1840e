#pragma once

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipnewinfo.h>

#include <QFile>
#include <QList>
#include <QString>

// Zip archives for the updater's tests, names stored exactly as given.
struct ZipEntry
{
    QString name;
    QByteArray data;
    quint32 mode = 0; // a Unix mode (0100755, 0120777 for a link), 0 for none
};

inline bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &entry : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(entry.name);
        if (entry.mode)
            info.externalAttr = entry.mode << 16;
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        file.write(entry.data);
        file.close();
        if (file.getZipError() != UNZ_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

// Rewrites the uncompressed size that the local header and the central directory record of the
// first entry give: an archive that says less than its data holds.
inline bool setRecordedSize(const QString &path, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    const QByteArray local("PK\x03\x04", 4);
    const QByteArray central("PK\x01\x02", 4);
    const int localAt = data.indexOf(local);
    const int centralAt = data.lastIndexOf(central);
    if (localAt < 0 || centralAt < 0)
        return false;
    for (int at : {localAt + 22, centralAt + 24}) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((size >> (8 * i)) & 0xff);
    }
    file.seek(0);
    return file.write(data) == data.size();
}
