// Masking of page texts for the log: a secret never survives. A text that reads as JSON
// comes back as JSON with every value of a secret key masked (or null); any other text comes
// back masked whole; the log excerpt is short.
#include <Ostmark/json/JsonReader.h>
#include <Web/SecretMask.h>
#include <lumo/DLogExcerpt.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>
#include <cstdlib>

using Web::SecretMask;

namespace {

const QSet<QString> &secretKeys()
{
    static const QSet<QString> keys {QStringLiteral("password"), QStringLiteral("token"),
                                     QStringLiteral("qrToken"), QStringLiteral("salt")};
    return keys;
}

// Qt's own reading of the masked text: every secret key holds "***" or null.
bool secretsMasked(const QJsonValue &value)
{
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (!secretsMasked(element))
                return false;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (secretKeys().contains(it.key()) && !it.value().isNull()
                && it.value() != QJsonValue(QStringLiteral("***")))
                return false;
            if (!secretsMasked(it.value()))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString masked = SecretMask::maskJson(text);
    const QByteArray original = text.toUtf8();
    const bool readable = Common::JsonReader::check(original);
    if (!readable) {
        if (!masked.startsWith(QStringLiteral("*** (")))
            std::abort();
        return 0;
    }
    // What is left is JSON, and every value of a secret key in it is "***" or null.
    const QByteArray result = masked.toUtf8();
    bool clean = true;
    const bool stillReadable
        = Common::JsonReader::check(result, nullptr, [&](const QString &key, int begin, int end) {
              if (!secretKeys().contains(key))
                  return;
              const QByteArray value = result.mid(begin, end - begin);
              if (value != "\"***\"" && value != "null")
                  clean = false;
          });
    if (!stillReadable || !clean) {
        std::fprintf(stderr, "masked text: %s\n", result.left(500).constData());
        std::abort();
    }
    QJsonParseError qtError;
    const QJsonDocument document = QJsonDocument::fromJson(result, &qtError);
    if (qtError.error == QJsonParseError::NoError
        && !secretsMasked(document.isObject() ? QJsonValue(document.object())
                                              : QJsonValue(document.array()))) {
        std::fprintf(stderr, "Qt reads a secret in: %s\n", result.left(500).constData());
        std::abort();
    }
    if (SecretMask::forLog(text).size() > int(lumo::kLogExcerptSize) + 64)
        std::abort();
    return 0;
}
