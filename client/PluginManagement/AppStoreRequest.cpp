#include "AppStoreRequest.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

const char *const AppStoreRequest::ProductKey = "Hq7TzpLm2wXc9RbN";
const char *const AppStoreRequest::ProductSecret = "Jd4VsKe8YtQa1MuP";
const char *const AppStoreRequest::ProjectKey = "Wn3GxCr6BvLo5ZyE";

quint32 AppStoreRequest::timestampAt(qint64 secondsSinceEpoch)
{
    // The store expects the 32-bit product, not the millisecond count.
    return quint32(secondsSinceEpoch) * 1000u;
}

QByteArray AppStoreRequest::sign(const QByteArray &timestamp)
{
    const QByteArray text = QByteArray(ProductKey) + '&' + ProductSecret + '&' + timestamp;
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QByteArray AppStoreRequest::deviceId(const QString &macAddress)
{
    return QCryptographicHash::hash(macAddress.toLatin1(), QCryptographicHash::Md5).toHex();
}

QByteArray AppStoreRequest::body(const QString &menuKey, const QByteArray &timestamp,
                                 const QString &macAddress)
{
    const QJsonObject object {
        {QStringLiteral("deviceId"), QString::fromLatin1(deviceId(macAddress))},
        {QStringLiteral("menuKey"), menuKey},
        {QStringLiteral("platform"), QStringLiteral("PC")},
        {QStringLiteral("productKey"), QString::fromLatin1(ProductKey)},
        {QStringLiteral("productSecret"), QString::fromLatin1(ProductSecret)},
        {QStringLiteral("projectKey"), QString::fromLatin1(ProjectKey)},
        {QStringLiteral("sign"), QString::fromLatin1(sign(timestamp))},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QMap<QString, QString> AppStoreRequest::headers(const QByteArray &timestamp)
{
    return {{QStringLiteral("x-vesk-timestamp"), QString::fromLatin1(timestamp)},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=utf-8")},
            {QStringLiteral("Accept-Language"), QStringLiteral("zh-CN")}};
}
