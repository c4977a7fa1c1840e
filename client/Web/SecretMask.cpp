#include "SecretMask.h"

#include <Ostmark/json/JsonReader.h>
#include <lumo/DLogExcerpt.h>

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace Web {

namespace {

const QSet<QString> &secretKeys()
{
    static const QSet<QString> keys {QStringLiteral("password"), QStringLiteral("token"),
                                     QStringLiteral("qrToken"), QStringLiteral("salt")};
    return keys;
}

QString maskedWhole(int size)
{
    return QStringLiteral("*** (%1 characters, not shown)").arg(size);
}

// The start of text, not ending inside a surrogate pair, and the length of the original.
QString cut(const QString &text, int originalSize)
{
    if (text.size() <= int(lumo::kLogExcerptSize))
        return text;
    int end = int(lumo::kLogExcerptSize);
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("... (%1 characters)").arg(originalSize);
}

} // namespace

QString SecretMask::maskJson(const QString &jsonText)
{
    if (jsonText.size() > kMaxMaskedChars)
        return maskedWhole(jsonText.size());
    const QByteArray text = jsonText.toUtf8();
    // Byte ranges of the secret values; one inside another is covered by the outer one.
    std::vector<std::pair<int, int>> secrets;
    const bool ok
        = Common::JsonReader::check(text, nullptr, [&](const QString &key, int begin, int end) {
              if (secretKeys().contains(key) && text.mid(begin, end - begin) != "null")
                  secrets.emplace_back(begin, end);
          });
    if (!ok)
        return maskedWhole(jsonText.size());
    if (secrets.empty())
        return jsonText;
    std::sort(secrets.begin(), secrets.end());
    QByteArray masked;
    masked.reserve(text.size());
    int copied = 0;
    for (const auto &secret : secrets) {
        if (secret.first < copied)
            continue; // inside a value masked already
        masked.append(text.constData() + copied, secret.first - copied);
        masked.append("\"***\"");
        copied = secret.second;
    }
    masked.append(text.constData() + copied, text.size() - copied);
    return QString::fromUtf8(masked);
}

QString SecretMask::maskToken(const QString &token)
{
    if (token.isEmpty())
        return token;
    return token.left(4) + QStringLiteral("***");
}

QString SecretMask::forLog(const QString &jsonText)
{
    return cut(maskJson(jsonText), jsonText.size());
}

QString SecretMask::excerpt(const QString &text)
{
    return cut(text, text.size());
}

} // namespace Web
