// The updater's package handling against the usual tools, in the same run:
// 1. download of a 200 MB package from the demo service on loopback, CDownloadClient (size and
//    SHA-256 checked, written beside and renamed into place) against curl writing a file
//    (goal: at least 0.95 of curl's throughput);
// 2. unpacking of the same package, CCompressClient against unzip (goal: at least as fast);
// 3. peak memory of unpacking one entry of 1 GiB against one of 64 MiB, each in a process of its
//    own, above that process's idle peak (goal: independent of the entry, under 64 MB).
// Medians of several rounds, alternating the two sides.
#include <Update/CCompressClient.h>
#include <Update/CDownloadClient.h>
#include <support/BenchStats.h>
#include <support/DemoServiceProcess.h>

#include <Ostmark/config/CStorePaths.h>
#include <install/Sha256.h>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipnewinfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr qint64 kMiB = 1024 * 1024;

// Installers are mostly compressed binaries: random data, with some text that compresses.
bool writePackage(const QString &path, qint64 randomBytes, qint64 textBytes)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QByteArray block(int(kMiB), Qt::Uninitialized);
    quint64 x = 88172645463325252ull;
    auto fill = [&] {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (int i = 0; i < block.size() / 8; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            words[i] = x;
        }
    };
    {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("KorvelSetup.run"))))
            return false;
        file.write("#!/bin/sh\nexit 0\n");
    }
    QuaZipFile binary(&zip);
    if (!binary.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("data/payload.bin")),
                     nullptr, 0, Z_DEFLATED, 1))
        return false;
    for (qint64 written = 0; written < randomBytes; written += block.size()) {
        fill();
        binary.write(block);
    }
    binary.close();
    QuaZipFile text(&zip);
    if (!text.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("data/resources.txt"))))
        return false;
    QByteArray line;
    for (qint64 written = 0; written < textBytes; written += line.size()) {
        line = QByteArray::number(written) + " resource line of the installer package, "
            + QByteArray::number(written % 977) + "\n";
        text.write(line);
    }
    text.close();
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    return tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
}

double downloadOnce(const QString &url, const QString &target, qint64 size, const QString &sha)
{
    Update::CDownloadClient client;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&client, &Update::CDownloadClient::SignalFinishDownload, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&client, &Update::CDownloadClient::SgnDownloadError, &loop,
                     [&](const Update::UpdateError &error) {
                         std::fprintf(stderr, "download failed: %s\n", qPrintable(error.logText));
                         loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    client.StartDownload(url, target, size, sha);
    loop.exec();
    return ok ? seconds(timer) : -1;
}

double unpackOnce(const QString &archive, const QString &folder)
{
    Update::CCompressClient unpacker;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&unpacker, &Update::CCompressClient::SignalFinishCompress, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&unpacker, &Update::CCompressClient::SignalCompressFailed, &loop,
                     [&](const Update::UpdateError &error) {
                         std::fprintf(stderr, "unpack failed: %s\n", qPrintable(error.logText));
                         loop.quit();
                     });
    unpacker.SetPaths(archive, folder);
    QElapsedTimer timer;
    timer.start();
    unpacker.start();
    loop.exec();
    unpacker.wait();
    return ok ? seconds(timer) : -1;
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// In a process of its own: the idle peak, then the peak after unpacking the archive.
int unpackPeakChild(const QString &archive, const QString &folder)
{
    const qint64 idle = peakResidentKiB();
    const double time = unpackOnce(archive, folder);
    std::printf("%lld %lld %.3f\n", static_cast<long long>(idle),
                static_cast<long long>(peakResidentKiB()), time);
    return time < 0 ? 1 : 0;
}

bool writeZeros(const QString &path, qint64 size)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("zeros.bin"))))
        return false;
    const QByteArray block(int(kMiB), '\0');
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block);
    file.close();
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--unpack-peak"))
        return unpackPeakChild(args.at(2), args.at(3));

    // --only download|unpack|memory runs one part.
    const int only = args.indexOf(QStringLiteral("--only"));
    const QString part = only > 0 ? args.value(only + 1) : QString();
    auto runs = [&part](const char *name) { return part.isEmpty() || part == QLatin1String(name); };

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/korvel-bench-update-XXXXXX"));
    const QString downloads = work.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    ConfigInfo::CStorePaths::setProgramFolder(work.path());
    const QString package = downloads + QStringLiteral("/KorvelSetup.zip");
    std::printf("Preparing a package of about 200 MB...\n");
    std::fflush(stdout);
    if (!writePackage(package, 160 * kMiB, 160 * kMiB))
        return 1;
    const qint64 size = QFileInfo(package).size();
    const QString sha = Install::Sha256::fileHex(package);

    DemoServiceProcess service;
    if (!service.start({QStringLiteral("--downloads"), downloads})) {
        std::fprintf(stderr, "the demo service did not start: %s\n",
                     service.errorOutput().constData());
        return 1;
    }
    const QString url = service.url(QStringLiteral("/download/KorvelSetup.zip")).toString();
    std::printf("Package: %.1f MB from %s\n\n", size / 1e6, qPrintable(url));

    // 1. Download.
    if (runs("download")) {
        std::vector<double> curlTimes, ourTimes, ourSizeOnly;
        const QString target = work.filePath(QStringLiteral("pkg.zip"));
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            if (!runTool(QStringLiteral("curl"),
                         {QStringLiteral("-sf"), QStringLiteral("-o"),
                          work.filePath(QStringLiteral("curl.zip")), url}))
                return 1;
            curlTimes.push_back(seconds(timer));
            ourTimes.push_back(downloadOnce(url, target, size, sha));
            ourSizeOnly.push_back(downloadOnce(url, target, size, QString()));
            if (ourTimes.back() < 0 || ourSizeOnly.back() < 0)
                return 1;
        }
        const double curlRate = size / 1e6 / bench::median(curlTimes);
        const double ourRate = size / 1e6 / bench::median(ourTimes);
        const double sizeOnlyRate = size / 1e6 / bench::median(ourSizeOnly);
        std::printf("Download, median of %d:\n", kRounds);
        std::printf("  curl                          %8.0f MB/s\n", curlRate);
        std::printf("  CDownloadClient, size+SHA-256 %8.0f MB/s   ratio %.2f (goal >= 0.95)\n",
                    ourRate, ourRate / curlRate);
        std::printf("  CDownloadClient, size only    %8.0f MB/s   ratio %.2f\n\n", sizeOnlyRate,
                    sizeOnlyRate / curlRate);
        QFile::remove(work.filePath(QStringLiteral("curl.zip")));
        QFile::remove(target);
    }

    // 2. Unpack.
    if (runs("unpack")) {
        std::vector<double> unzipTimes, unpackTimes;
        const QString unzipDir = work.filePath(QStringLiteral("unzip"));
        const QString ourDir = work.filePath(QStringLiteral("ours"));
        for (int round = 0; round < kRounds; ++round) {
            QDir(unzipDir).removeRecursively();
            QElapsedTimer timer;
            timer.start();
            if (!runTool(QStringLiteral("unzip"),
                         {QStringLiteral("-qo"), package, QStringLiteral("-d"), unzipDir}))
                return 1;
            unzipTimes.push_back(seconds(timer));
            unpackTimes.push_back(unpackOnce(package, ourDir)); // empties the folder first
            if (unpackTimes.back() < 0)
                return 1;
        }
        const double unpacked = 320 * kMiB / 1e6;
        std::printf("Unpack of %.0f MB, median of %d:\n", unpacked, kRounds);
        std::printf("  unzip           %6.3f s  %6.0f MB/s\n", bench::median(unzipTimes),
                    unpacked / bench::median(unzipTimes));
        std::printf("  CCompressClient %6.3f s  %6.0f MB/s   ratio %.2f (goal >= 1.0)\n\n",
                    bench::median(unpackTimes), unpacked / bench::median(unpackTimes),
                    bench::median(unzipTimes) / bench::median(unpackTimes));
        QDir(unzipDir).removeRecursively();
        QDir(ourDir).removeRecursively();
    }

    // 3. Peak memory.
    if (!runs("memory"))
        return 0;
    std::printf("Peak resident memory while unpacking one entry (a process each):\n");
    for (const qint64 entry : {64 * kMiB, 1024 * kMiB}) {
        const QString zip = work.filePath(QStringLiteral("zeros.zip"));
        if (!writeZeros(zip, entry))
            return 1;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--unpack-peak"), zip, work.filePath(QStringLiteral("peak"))});
        child.waitForFinished(600000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 3)
            return 1;
        const qint64 idle = figures.at(0).toLongLong();
        const qint64 peak = figures.at(1).toLongLong();
        std::printf("  %5lld MiB entry: idle %6.1f MB, peak %6.1f MB, %.1f MB above idle "
                    "(goal < 64), %.2f s\n",
                    static_cast<long long>(entry / kMiB), idle / 1024.0, peak / 1024.0,
                    (peak - idle) / 1024.0, figures.at(2).toDouble());
        QDir(work.filePath(QStringLiteral("peak"))).removeRecursively();
        QFile::remove(zip);
    }
    return 0;
}
