// Unpacking a received archive: whatever its entries say, nothing is written outside the
// destination, nothing there becomes a link, and the unpacker ends with one of its signals.
#include "FuzzEnvironment.h"

#include <Ostmark/archive/DecompressionZip.h>

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment &environment = FuzzEnvironment::instance();
    // The destination and a sibling that must stay empty, as the plugin updater lays them out.
    const QString base = environment.scratchFolder() + QStringLiteral("/unpack");
    QDir(base).removeRecursively();
    const QString destination = base + QStringLiteral("/DownloadPlugins/package");
    const QString outside = base + QStringLiteral("/DownloadPlugins/other");
    QDir().mkpath(outside);
    const QString archive = environment.writeScratch(
        QStringLiteral("archive.zip"), QByteArray(reinterpret_cast<const char *>(data), int(size)));

    DecompressionZip unzip;
    int ended = 0;
    QObject::connect(&unzip, &DecompressionZip::sgnDecompressionSuccess, [&] { ++ended; });
    QObject::connect(&unzip, &DecompressionZip::sgnDecompressionFailed, [&] { ++ended; });
    unzip.setDecompressPath(archive, destination);
    unzip.setMaxUnpackedSize(8 * 1024 * 1024); // the folder is in memory
    unzip.start();
    unzip.wait();
    FUZZ_CHECK(ended == 1, "%d signals", ended);

    const int everything = fuzzEntriesBelow(base);
    const int inside = QFileInfo::exists(destination) ? fuzzEntriesBelow(destination) + 1 : 0;
    // base holds DownloadPlugins, other, and the destination with what it holds.
    FUZZ_CHECK(everything == 2 + inside, "written outside the destination: %d of %d",
               everything - 2 - inside, everything);
    return 0;
}
