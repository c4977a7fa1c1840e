// The updater's package handling against the usual tools, in the same run:
// 1. download of a 200 MB package from the demo service on loopback, CDownloadClient (size and
//    SHA-256 checked, written beside and renamed into place) against curl writing a file
//    (goal: at least 0.95 of curl's throughput);
// 2. unpacking of the same package, CCompressClient against unzip (goal: at least as fast);
// 3. peak memory of unpacking one entry of 1 GiB against one of 64 MiB, each in a process of its
//    own, above that process's idle peak (goal: independent of the entry, under 64 MB).
// Medians of several rounds, alternating the two sides; ratios are medians of each round's.
// scripts/bench runs the download part also in a network namespace whose loopback is
// throttled to 100 MB/s.
#include <Update/CCompressClient.h>
#include <Update/CDownloadClient.h>
#include <support/BenchStats.h>
#include <support/DemoServiceProcess.h>

#include <Ostmark/archive/UnpackLimit.h>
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
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// About 200 MB of package: random data that does not compress, and text that does.
constexpr qint64 kRandomBytes = 174 * kMiB;
constexpr qint64 kTextBytes = 160 * kMiB;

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

// Processor time (user and system) of this process or of its ended children, in seconds.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// anyRatio: for archives of zeros, which the updater refuses as zip bombs.
double unpackOnce(const QString &archive, const QString &folder, bool anyRatio = false)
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
    unpacker.SetPaths(archive, folder, QFileInfo(archive).size());
    if (anyRatio) {
        UnpackLimit::Rules rules = UnpackLimit::UpdatePackage;
        rules.maxRatio = 1 << 20;
        unpacker.SetLimitRules(rules);
    }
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
    const double time = unpackOnce(archive, folder, true);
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

    // --only download|unpack|memory runs one part; --rounds N (5 unless given).
    const int only = args.indexOf(QStringLiteral("--only"));
    const QString part = only > 0 ? args.value(only + 1) : QString();
    const int roundsAt = args.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt > 0 ? qMax(1, args.value(roundsAt + 1).toInt()) : 5;
    auto runs = [&part](const char *name) { return part.isEmpty() || part == QLatin1String(name); };

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/korvel-bench-update-XXXXXX"));
    const QString downloads = work.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    ConfigInfo::CStorePaths::setProgramFolder(work.path());
    const QString package = downloads + QStringLiteral("/KorvelSetup.zip");
    std::printf("Preparing a package of about 200 MB...\n");
    std::fflush(stdout);
    if (!writePackage(package, kRandomBytes, kTextBytes))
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
        std::vector<double> curlTimes, ourTimes, ourSizeOnly, curlCpu, ourCpu, sizeOnlyCpu;
        const QString target = work.filePath(QStringLiteral("pkg.zip"));
        for (int round = 0; round < rounds; ++round) {
            // Each download starts with nothing of the one before waiting to be written back,
            // and the order changes every round: neither side pays for the other's writes.
            auto curl = [&] {
                ::sync();
                QElapsedTimer timer;
                timer.start();
                const double cpu = cpuSeconds(RUSAGE_CHILDREN);
                const bool ok = runTool(QStringLiteral("curl"),
                                        {QStringLiteral("-sf"), QStringLiteral("-o"),
                                         work.filePath(QStringLiteral("curl.zip")), url});
                curlTimes.push_back(seconds(timer));
                curlCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
                return ok;
            };
            auto ours = [&](const QString &digest, std::vector<double> *times,
                            std::vector<double> *cpuTimes) {
                ::sync();
                const double cpu = cpuSeconds(RUSAGE_SELF);
                times->push_back(downloadOnce(url, target, size, digest));
                cpuTimes->push_back(cpuSeconds(RUSAGE_SELF) - cpu);
                return times->back() >= 0;
            };
            const bool ok = round % 2 == 0 ? curl() && ours(sha, &ourTimes, &ourCpu)
                    && ours(QString(), &ourSizeOnly, &sizeOnlyCpu)
                                           : ours(QString(), &ourSizeOnly, &sizeOnlyCpu)
                    && ours(sha, &ourTimes, &ourCpu) && curl();
            if (!ok)
                return 1;
        }
        // On a shared machine the load drifts between rounds: the ratio of each round's
        // neighbouring runs says more than the ratio of the medians. Processor time per
        // package is the figure the load does not change.
        std::vector<double> ratios, sizeOnlyRatios;
        for (size_t i = 0; i < curlTimes.size(); ++i) {
            ratios.push_back(curlTimes[i] / ourTimes[i]);
            sizeOnlyRatios.push_back(curlTimes[i] / ourSizeOnly[i]);
        }
        std::printf("Download, median of %d:\n", rounds);
        std::printf("  curl                          %6.0f MB/s               cpu %.3f s\n",
                    size / 1e6 / bench::median(curlTimes), bench::median(curlCpu));
        std::printf("  CDownloadClient, size+SHA-256 %6.0f MB/s   ratio %.2f  cpu %.3f s"
                    "  (goal >= 0.95)\n",
                    size / 1e6 / bench::median(ourTimes), bench::median(ratios),
                    bench::median(ourCpu));
        std::printf("  CDownloadClient, size only    %6.0f MB/s   ratio %.2f  cpu %.3f s\n",
                    size / 1e6 / bench::median(ourSizeOnly), bench::median(sizeOnlyRatios),
                    bench::median(sizeOnlyCpu));
        std::printf("  each round's ratio with SHA-256:");
        for (double ratio : ratios)
            std::printf(" %.2f", ratio);
        std::printf("\n  load average %s\n", bench::loadAverage().c_str());
        std::printf("bench-figure download_ratio %.2f\n\n", bench::median(ratios));
        QFile::remove(work.filePath(QStringLiteral("curl.zip")));
        QFile::remove(target);
    }

    // 2. Unpack.
    if (runs("unpack")) {
        std::vector<double> unzipTimes, unpackTimes;
        const QString unzipDir = work.filePath(QStringLiteral("unzip"));
        const QString ourDir = work.filePath(QStringLiteral("ours"));
        for (int round = 0; round < rounds; ++round) {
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
        std::vector<double> ratios;
        for (size_t i = 0; i < unzipTimes.size(); ++i)
            ratios.push_back(unzipTimes[i] / unpackTimes[i]);
        const double unpacked = (kRandomBytes + kTextBytes) / 1e6;
        std::printf("Unpack of %.0f MB, median of %d:\n", unpacked, rounds);
        std::printf("  unzip           %6.3f s  %6.0f MB/s\n", bench::median(unzipTimes),
                    unpacked / bench::median(unzipTimes));
        std::printf("  CCompressClient %6.3f s  %6.0f MB/s   ratio %.2f (goal >= 1.0)\n\n",
                    bench::median(unpackTimes), unpacked / bench::median(unpackTimes),
                    bench::median(ratios));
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
