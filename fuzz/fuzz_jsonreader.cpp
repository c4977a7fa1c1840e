// The JSON reader of every received text, against Qt's parser: a text the reader takes, Qt
// takes too (numbers out of range aside) with exactly the keys the reader saw, decoded
// alike, so no repeated key, however spelt, reaches Qt; the member ranges lie inside the
// text.
#include <Ostmark/json/JsonReader.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

void collectKeys(const QJsonValue &value, QStringList *keys)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys->append(it.key());
            collectKeys(it.value(), keys);
        }
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectKeys(element, keys);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    Common::JsonReader::Error error;
    QStringList keys;
    const bool ok
        = Common::JsonReader::check(text, &error, [&](const QString &key, int begin, int end) {
              if (begin < 0 || begin > end || end > text.size())
                  std::abort();
              keys.append(key);
          });
    if (!ok) {
        if (error.offset < 0 || error.offset > text.size())
            std::abort();
        return 0;
    }
    QJsonParseError qtError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &qtError);
    if (qtError.error == QJsonParseError::IllegalNumber)
        return 0;
    if (qtError.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "Qt refused what the reader took: %s\n",
                     qPrintable(qtError.errorString()));
        std::abort();
    }
    QStringList inQt;
    collectKeys(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()),
                &inQt);
    keys.sort();
    inQt.sort();
    if (inQt != keys) {
        std::fprintf(stderr, "Qt reads %d keys, the reader %d; first in Qt: %s\n", int(inQt.size()),
                     int(keys.size()), qUtf8Printable(inQt.value(0)));
        std::abort();
    }
    // The public entry gives the same document.
    if (Common::JsonReader::fromJson(text) != document)
        std::abort();
    return 0;
}
