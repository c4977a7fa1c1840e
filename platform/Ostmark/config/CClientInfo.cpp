#include "CClientInfo.h"

#include "CLocalConfig.h"
#include "CSettingsFile.h"
#include "CStorePaths.h"

#include <QFile>
#include <QSettings>

#ifdef Q_OS_WIN
#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace ConfigInfo {

CClientInfo *CClientInfo::instance()
{
    static CClientInfo info;
    return &info;
}

CClientInfo::CClientInfo()
    : m_file(std::make_unique<CSettingsFile>([]() -> QString {
        return CStorePaths::programFolder() + QLatin1Char('/') + QLatin1String(FileName);
    }))
{ }

CClientInfo::~CClientInfo() = default;

QString CClientInfo::filePath() const
{
    return m_file->filePath();
}

QString CClientInfo::text(const char *key, const QString &defaultValue) const
{
    // The file's size and time straight from the file system: QFileInfo::lastModified
    // converts to local time, which reads the time zone files at every call. Asked at every
    // "GetClientInfo" of the page, so one stat() where the system has it.
    const QString path = m_file->filePath();
#ifdef Q_OS_WIN
    const std::filesystem::path file(path.toStdWString());
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, error);
    const qint64 size = error ? -1 : qint64(fileSize);
    const auto fileTime = std::filesystem::last_write_time(file, error);
    const qint64 modified = error ? -1 : qint64(fileTime.time_since_epoch().count());
#else
    struct stat status;
    const bool found = ::stat(QFile::encodeName(path).constData(), &status) == 0;
    const qint64 size = found ? qint64(status.st_size) : -1;
    const qint64 modified
        = found ? qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec : -1;
#endif

    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (!m_cacheValid || path != m_cachedPath || size != m_cachedSize
        || modified != m_cachedModified) {
        m_cachedValues = m_file->read([](QSettings &settings) {
            QHash<QString, QVariant> values;
            settings.beginGroup(QStringLiteral("CLIENTINFO"));
            const QStringList keys = settings.childKeys();
            for (const QString &name : keys)
                values.insert(name, settings.value(name));
            return values;
        });
        m_cachedPath = path;
        m_cachedSize = size;
        m_cachedModified = modified;
        m_cacheValid = true;
    }
    const QVariant value = m_cachedValues.value(QLatin1String(key), defaultValue);
    // An unquoted text with commas reads as a list: the file means the text as written.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString CClientInfo::localizedText(const char *key) const
{
    const QString language = CLocalConfig::instance()->getLanguage();
    const QByteArray localKey = QByteArray(key) + '_' + language.toLatin1();
    const QString local = text(localKey.constData());
    return local.isEmpty() ? text(key) : local;
}

QString CClientInfo::getLogoName() const
{
    return text("LogoName", QStringLiteral("Korvel"));
}

QString CClientInfo::getClientName() const
{
    return text("Name", QStringLiteral("Korvel"));
}

QString CClientInfo::getClientVersion() const
{
    return text("Version", QStringLiteral("V1.000.0000001.0.R"));
}

QString CClientInfo::getIntroduction() const
{
    return localizedText("Introduction");
}

QString CClientInfo::getIntroductionContent() const
{
    return localizedText("IntroductionContent");
}

QString CClientInfo::getLink() const
{
    return localizedText("Link");
}

QString CClientInfo::getLinkContent() const
{
    return text("LinkContent");
}

QString CClientInfo::getService() const
{
    return localizedText("Service");
}

QString CClientInfo::getOpenSource() const
{
    return localizedText("OpenSource");
}

QString CClientInfo::getTermsLink() const
{
    return localizedText("TermsLink");
}

} // namespace ConfigInfo
