// The entry-name rule of the unpacker: a name it takes, joined to the destination, stays
// inside it; absolute names, "..", drive letters, backslashes and zero characters are refused.
#include <Ostmark/archive/DecompressionZip.h>

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString path = DecompressionZip::safeEntryPath(name);
    if (path.isEmpty())
        return 0;
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':')) || path.contains(QChar(0)) || path.endsWith('/'))
        std::abort();
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            std::abort();
    }
    const QString root = QStringLiteral("/destination");
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + path);
    if (!joined.startsWith(root + QLatin1Char('/')))
        std::abort();
    return 0;
}
