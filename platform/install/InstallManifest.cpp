#include "InstallManifest.h"

#include "Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace Install {

bool InstallManifest::load(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_entries.clear();
        m_digest.clear();
        m_error = file.errorString();
        return false;
    }
    // A manifest lists some hundred files; anything far larger is not one.
    const qint64 limit = 16 << 20;
    if (file.size() > limit) {
        m_entries.clear();
        m_digest.clear();
        m_error = QStringLiteral("the file is larger than %1 bytes").arg(limit);
        return false;
    }
    return parse(file.readAll());
}

bool InstallManifest::parse(const QByteArray &text)
{
    m_entries.clear();
    m_digest.clear();
    m_error.clear();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != Header) {
        m_error = QStringLiteral("the first line is not \"%1\"").arg(QLatin1String(Header));
        return false;
    }
    QList<ManifestEntry> entries;
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const int firstSpace = line.indexOf(' ');
        const int secondSpace = firstSpace < 0 ? -1 : line.indexOf(' ', firstSpace + 1);
        bool sizeOk = false;
        ManifestEntry entry;
        if (secondSpace > 0) {
            entry.sha256 = QString::fromLatin1(line.left(firstSpace)).toLower();
            entry.size = line.mid(firstSpace + 1, secondSpace - firstSpace - 1).toLongLong(&sizeOk);
            entry.path = QString::fromUtf8(line.mid(secondSpace + 1));
        }
        if (!sizeOk || entry.size < 0 || !Sha256::isHexDigest(entry.sha256)
            || !isCleanRelativePath(entry.path)) {
            m_error = QStringLiteral("line %1 is not \"<sha256> <size> <path>\"").arg(i + 1);
            return false;
        }
        entries.append(entry);
    }
    m_entries = entries;
    m_digest = Sha256::hex(text);
    return true;
}

QByteArray InstallManifest::toText() const
{
    QByteArray text = QByteArray(Header) + '\n';
    for (const ManifestEntry &entry : m_entries)
        text += entry.sha256.toLatin1() + ' ' + QByteArray::number(entry.size) + ' '
            + entry.path.toUtf8() + '\n';
    return text;
}

bool InstallManifest::save(const QString &filePath)
{
    QSaveFile file(filePath);
    const QByteArray text = toText();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_digest = Sha256::hex(text);
    return true;
}

bool InstallManifest::contains(const QString &path) const
{
    for (const ManifestEntry &entry : m_entries) {
        if (entry.path == path)
            return true;
    }
    return false;
}

void InstallManifest::insert(const ManifestEntry &entry)
{
    for (ManifestEntry &existing : m_entries) {
        if (existing.path == entry.path) {
            existing = entry;
            return;
        }
    }
    m_entries.append(entry);
}

bool InstallManifest::recordFiles(const QString &manifestPath, const QString &folder,
                                  const QStringList &relativePaths, QString *error)
{
    static std::mutex writers;
    std::lock_guard<std::mutex> lock(writers);
    InstallManifest manifest;
    // A broken manifest would refuse the whole folder; it is written anew.
    if (!manifest.load(manifestPath))
        manifest = InstallManifest();
    for (const QString &path : relativePaths) {
        ManifestEntry entry;
        if (!describeFile(folder, path, &entry, error))
            return false;
        manifest.insert(entry);
    }
    if (!manifest.save(manifestPath)) {
        *error = manifest.errorString();
        return false;
    }
    return true;
}

bool InstallManifest::describeFile(const QString &folder, const QString &relativePath,
                                   ManifestEntry *entry, QString *error)
{
    if (!isCleanRelativePath(relativePath)) {
        *error = QStringLiteral("not a path inside the folder");
        return false;
    }
    const QString path = folder + QLatin1Char('/') + relativePath;
    const QString digest = Sha256::fileHex(path, error);
    if (digest.isEmpty())
        return false;
    entry->path = relativePath;
    entry->size = QFileInfo(path).size();
    entry->sha256 = digest;
    return true;
}

bool InstallManifest::isCleanRelativePath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':')) || path.contains(QChar(0)))
        return false;
    if (QDir::cleanPath(path) != path)
        return false;
    return path != QLatin1String(".") && path != QLatin1String("..")
        && !path.startsWith(QLatin1String("../"));
}

} // namespace Install
