// The app-plugin cycle, with the demo's six plugin packages served by the demo service:
// 1. the longest GUI-thread stall while the six packages are fetched from the app store,
//    installed and their plugins loaded into an empty program folder (goal: under 16 ms);
// 2. the time from the page's "loadAppPluginsNotify" to the modules' plugins active when the
//    packages are up to date (the app store is still asked), against loading the same six
//    libraries directly with QPluginLoader on the GUI thread, in the same run.
// Every round loads fresh copies of the libraries, so each load maps a new library.
#include <PluginManagement/PluginInfoManager.h>
#include <PluginManagement/PluginLoader.h>
#include <support/BenchStats.h>
#include <support/DemoServiceProcess.h>

#include <Ostmark/config/CStorePaths.h>
#include <Web/CWebBaseMsg.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 10;

struct Module
{
    const char *veskId;
    const char *menuPath;
    const char *file;
};

// One module per plugin file of the table; "download" is the download plugin's own key.
const Module kModules[] = {
    {"download", "/#/client/noPage", "Brenvik.dll"},
    {"video", "/basic/#/client/videoPlayBack", "Alboro.dll"},
    {"intercom", "/client/VideoIntercom", "Corrin.dll"},
    {"msgcenter", "/client/MsgCenter", "Dastra.dll"},
    {"comexport", "/client/ComExport", "Elvane.dll"},
    {"videowall", "/device/#/client/videoWall", "Fostra.dll"},
};
constexpr int kModuleCount = int(sizeof(kModules) / sizeof(kModules[0]));

// The longest time the GUI thread's event loop did not come round to a 1 ms timer.
class StallMonitor
{
public:
    StallMonitor()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// A program folder pointed at the app store, optionally with the packages of another one.
std::unique_ptr<QTemporaryDir> programFolder(const QString &store, const QString &installedFrom)
{
    auto dir = std::make_unique<QTemporaryDir>();
    writeFile(dir->filePath(QStringLiteral("Localcfg.ini")),
              "[Web]\nAppStoreUrl=" + store.toUtf8() + "\n");
    if (!installedFrom.isEmpty()) {
        for (const Module &module : kModules) {
            const QString name = PluginLoader::platformFileName(QLatin1String(module.file));
            QFile::copy(QDir(installedFrom).filePath(name), dir->filePath(name));
        }
        QFile::copy(QDir(installedFrom).filePath(QStringLiteral("AppPlugin.json")),
                    dir->filePath(QStringLiteral("AppPlugin.json")));
    }
    ConfigInfo::CStorePaths::setProgramFolder(dir->path());
    PluginInfoManager::instance()->reset();
    return dir;
}

// Every module's "loadAppPluginsNotify", as the pages send them; returns when each cycle has
// ended, or false.
bool runCycles(PluginLoader &loader, int *failures)
{
    int ended = 0;
    *failures = 0;
    auto success = QObject::connect(&loader, &PluginLoader::sgnLoadSuccess, [&] { ++ended; });
    auto failure = QObject::connect(&loader, &PluginLoader::sgnLoadFailed, [&] {
        ++ended;
        ++*failures;
    });
    for (const Module &module : kModules) {
        Web::CWebBaseMsg msg;
        msg.strMethod = QStringLiteral("loadAppPluginsNotify");
        msg.strParam = QStringLiteral(R"({"veskId":"%1","menuPath":"%2"})")
                           .arg(QLatin1String(module.veskId), QLatin1String(module.menuPath));
        loader.onRPCCall(&msg);
    }
    const bool done = waitFor(
        [&] { return ended == kModuleCount && loader.activePluginFiles().size() == kModuleCount; });
    QObject::disconnect(success);
    QObject::disconnect(failure);
    return done;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    DemoServiceProcess service;
    if (!service.start(
            {QStringLiteral("--packages"), QStringLiteral(KORVEL_BIN_DIR "/demo/packages")})) {
        std::fprintf(stderr, "the demo service did not start\n");
        return 1;
    }
    const QString store = service.url(QStringLiteral("/hot/product/getPcMobileApp")).toString();
    QWidget view;
    view.resize(1280, 800);

    // 1. From an empty program folder: six downloads, installs and loads.
    StallMonitor stalls;
    std::unique_ptr<QTemporaryDir> first = programFolder(store, QString());
    double coldMs = 0;
    double coldStallMs = 0;
    {
        PluginLoader loader;
        loader.setParentWidget(&view);
        int failures = 0;
        QElapsedTimer clock;
        clock.start();
        stalls.start();
        const bool done = runCycles(loader, &failures);
        coldStallMs = stalls.stop();
        coldMs = clock.nsecsElapsed() / 1e6;
        if (!done || failures) {
            std::fprintf(stderr, "the first cycle did not complete (%d failures)\n", failures);
            return 1;
        }
        loader.resetPlugins();
    }

    // 2. Up to date: the cycle against loading the libraries directly.
    std::vector<double> cycleMs, directMs, warmStallMs;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<QTemporaryDir> folder = programFolder(store, first->path());
        {
            PluginLoader loader;
            loader.setParentWidget(&view);
            int failures = 0;
            QElapsedTimer clock;
            clock.start();
            stalls.start();
            const bool done = runCycles(loader, &failures);
            warmStallMs.push_back(stalls.stop());
            cycleMs.push_back(clock.nsecsElapsed() / 1e6);
            if (!done || failures) {
                std::fprintf(stderr, "an up-to-date cycle did not complete\n");
                return 1;
            }
            loader.resetPlugins();
        }

        std::unique_ptr<QTemporaryDir> direct = programFolder(store, first->path());
        QElapsedTimer clock;
        clock.start();
        int loaded = 0;
        for (const Module &module : kModules) {
            QPluginLoader plugin(
                direct->filePath(PluginLoader::platformFileName(QLatin1String(module.file))));
            if (qobject_cast<AppPlugin::IAppPlugin *>(plugin.instance()))
                ++loaded;
        }
        directMs.push_back(clock.nsecsElapsed() / 1e6);
        if (loaded != kModuleCount) {
            std::fprintf(stderr, "QPluginLoader loaded %d of %d\n", loaded, kModuleCount);
            return 1;
        }
    }
    ConfigInfo::CStorePaths::setProgramFolder(QString());

    std::printf("Six plugin packages fetched, installed and loaded: %.1f ms\n", coldMs);
    std::printf("  longest GUI-thread stall meanwhile: %.2f ms (goal: under 16 ms)\n", coldStallMs);
    std::printf("Up to date, loadAppPluginsNotify to the six plugins active (median of %d): "
                "%.1f ms, longest GUI stall %.2f ms\n",
                kRounds, bench::median(cycleMs),
                *std::max_element(warmStallMs.begin(), warmStallMs.end()));
    std::printf("Baseline, the six libraries loaded directly with QPluginLoader on the GUI "
                "thread (median of %d): %.1f ms\n",
                kRounds, bench::median(directMs));
    std::printf("Ratio, plugin cycle / direct load: %.2f\n",
                bench::median(cycleMs) / bench::median(directMs));
    return 0;
}
