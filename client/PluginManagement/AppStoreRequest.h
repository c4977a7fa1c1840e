#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The app store's plugin-list request, signed as the store checks it:
// - header "x-vesk-timestamp" T: whole seconds since 1970 times 1000 in unsigned 32-bit
//   arithmetic (it wraps), in decimal;
// - body {"deviceId", "menuKey", "platform": "PC", "productKey", "productSecret",
//   "projectKey", "sign"} as compact JSON, where sign is the MD5 of
//   "productKey&productSecret&T" and deviceId the MD5 of the machine's MAC address text, both
//   as 32 lower-case hexadecimal digits.
// Any thread; no state.
class AppStoreRequest
{
public:
    static const char *const ProductKey;
    static const char *const ProductSecret;
    static const char *const ProjectKey;

    static quint32 timestampAt(qint64 secondsSinceEpoch);
    static QByteArray sign(const QByteArray &timestamp);
    static QByteArray deviceId(const QString &macAddress);
    static QByteArray body(const QString &menuKey, const QByteArray &timestamp,
                           const QString &macAddress);
    static QMap<QString, QString> headers(const QByteArray &timestamp);
};
