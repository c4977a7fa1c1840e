// The app-plugin cycle, with the demo's six plugin packages served by the demo service:
// 1. the longest GUI-thread stall while the six packages are fetched from the app store,
//    installed and their plugins loaded into an empty program folder (goal: under 16 ms),
//    as the longest handling of one event on the GUI thread, in wall-clock time and in the
//    thread's own CPU time (which a busy machine does not inflate), and as the longest gap
//    between the ticks of a 1 ms timer; against the same event loop left idle as long;
// 2. the time from the page's "loadAppPluginsNotify" to the modules' plugins active when the
//    packages are up to date (the app store is still asked), against loading the same six
//    libraries directly with QPluginLoader on the GUI thread, in the same run; the one-module
//    cycle split into its stages (goal: the whole under 10 ms on loopback);
// 3. the app-store request alone through Common::Network against a GET of an answer of the
//    same size on the same kept-alive connection (goal: the POST no slower, under 2 ms).
// Every round loads fresh copies of the libraries, so each load maps a new library.
// --only up-to-date runs 2 and 3 after one unmeasured install; "bench-figure" lines carry the
// figures for scripts/bench.
#include <PluginManagement/AppStoreRequest.h>
#include <PluginManagement/PluginInfoManager.h>
#include <PluginManagement/PluginLoader.h>
#include <support/BenchStats.h>
#include <support/DemoServiceProcess.h>

#include <Ostmark/config/CBaseInfo.h>
#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/network/Network.h>
#include <Ostmark/network/NetworkListener.h>
#include <Web/CWebBaseMsg.h>

#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPluginLoader>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 10;
constexpr int kColdRounds = 5;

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

// One clock for the stage marks of every thread.
QElapsedTimer g_clock;

double nowMs()
{
    return g_clock.nsecsElapsed() / 1e6;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Times every event the GUI thread handles, outermost dispatch only.
class TimingApplication : public QApplication
{
public:
    TimingApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    { }

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Qt's HTTP thread hands every step of a reply to this thread as a queued call; the
        // last one before the load is the answer's end.
        if (event->type() == QEvent::MetaCall && qobject_cast<QNetworkReply *>(receiver))
            lastReplyCallMs = nowMs();
        if (m_depth++ > 0 || !m_measuring) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        longestWallMs = qMax(longestWallMs, wall.nsecsElapsed() / 1e6);
        longestCpuMs = qMax(longestCpuMs, threadCpuMs() - cpu);
        return handled;
    }

    void startMeasuring()
    {
        longestWallMs = longestCpuMs = 0;
        m_measuring = true;
    }
    void stopMeasuring() { m_measuring = false; }

    double longestWallMs = 0;
    double longestCpuMs = 0;
    std::atomic<double> lastReplyCallMs {0};

private:
    int m_depth = 0;
    bool m_measuring = false;
};

// The longest time the GUI thread's event loop did not come round to a 1 ms timer.
class TickMonitor
{
public:
    TickMonitor()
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

// The modules' "loadAppPluginsNotify", as the pages send them; returns when each cycle has
// ended with the module's plugin active, or false.
bool runCycles(PluginLoader &loader, int first, int count, int *failures)
{
    int ended = 0;
    *failures = 0;
    auto success = QObject::connect(&loader, &PluginLoader::sgnLoadSuccess, [&] { ++ended; });
    auto failure = QObject::connect(&loader, &PluginLoader::sgnLoadFailed, [&] {
        ++ended;
        ++*failures;
    });
    for (int i = first; i < first + count; ++i) {
        const Module &module = kModules[i];
        Web::CWebBaseMsg msg;
        msg.strMethod = QStringLiteral("loadAppPluginsNotify");
        msg.strParam = QStringLiteral(R"({"veskId":"%1","menuPath":"%2"})")
                           .arg(QLatin1String(module.veskId), QLatin1String(module.menuPath));
        loader.onRPCCall(&msg);
    }
    const bool done
        = waitFor([&] { return ended == count && loader.activePluginFiles().size() >= count; });
    QObject::disconnect(success);
    QObject::disconnect(failure);
    return done;
}

// When each stage of one module's cycle ended, in ms of g_clock.
struct StageMarks
{
    double sent = 0; // the page's message handed to the loader
    double parsed = 0; // the worker has read it and asks for the update
    double updateStart = 0; // the GUI thread starts the update: the app-store request
    double answer = 0; // the store's answer reached the GUI thread
    double loaded = 0; // the worker has loaded, initialised and activated the plugin
    double success = 0; // sgnLoadSuccess on the GUI thread
};

// One module's up-to-date cycle with the time of each stage.
bool runMarkedCycle(PluginLoader &loader, TimingApplication &app, int index, StageMarks *marks)
{
    std::atomic<double> parsed {0}, loaded {0}, answer {0};
    double updateStart = 0, success = 0;
    int failures = 0;
    // Direct connections: the worker's marks are taken on the worker, when it emits.
    QList<QMetaObject::Connection> connections {
        QObject::connect(
            &loader, &PluginLoader::sgnUpdateAppPlugin, &loader, [&] { parsed = nowMs(); },
            Qt::DirectConnection),
        QObject::connect(&loader, &PluginLoader::sgnStartUpdateAppPlugin, &loader,
                         [&] { updateStart = nowMs(); }),
        QObject::connect(
            &loader, &PluginLoader::sgnStopUpdateAppPlugin, &loader,
            [&] {
                loaded = nowMs();
                answer = app.lastReplyCallMs.load();
            },
            Qt::DirectConnection),
        QObject::connect(&loader, &PluginLoader::sgnLoadSuccess, &loader,
                         [&] { success = nowMs(); }),
        QObject::connect(&loader, &PluginLoader::sgnLoadFailed, &loader, [&] { ++failures; }),
    };
    const Module &module = kModules[index];
    Web::CWebBaseMsg msg;
    msg.strMethod = QStringLiteral("loadAppPluginsNotify");
    msg.strParam = QStringLiteral(R"({"veskId":"%1","menuPath":"%2"})")
                       .arg(QLatin1String(module.veskId), QLatin1String(module.menuPath));
    marks->sent = nowMs();
    loader.onRPCCall(&msg);
    const bool done = waitFor([&] { return success > 0 || failures > 0; }) && failures == 0;
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    marks->parsed = parsed;
    marks->updateStart = updateStart;
    marks->answer = answer;
    marks->loaded = loaded;
    marks->success = success;
    return done && marks->answer > marks->updateStart;
}

// One request through Common::Network as the clients make them; the time to its end.
struct Exchange : Common::NetworkListener
{
    QByteArray answer;
    bool done = false;
    bool failed = false;
    void onNetworkData(const QByteArray &chunk, const QString &) override { answer += chunk; }
    void onNetworkFinished(const QString &) override { done = true; }
    void onNetworkError(Common::NetworkError, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "request failed: %s\n", qPrintable(text));
        failed = done = true;
    }
};

double exchangeOnce(const QString &url, const QString &menuKey, QByteArray *answer)
{
    Exchange listener;
    Common::Network network(QStringLiteral("bench"));
    network.registerObject(&listener);
    network.setRequestUrl(url);
    QElapsedTimer clock;
    clock.start();
    if (menuKey.isEmpty()) {
        network.getRequest();
    } else {
        const QByteArray timestamp
            = QByteArray::number(AppStoreRequest::timestampAt(QDateTime::currentSecsSinceEpoch()));
        network.postRequest(
            AppStoreRequest::body(menuKey, timestamp, ConfigInfo::CBaseInfo::getSysMac()),
            AppStoreRequest::headers(timestamp));
    }
    waitFor([&listener] { return listener.done; });
    const double ms = clock.nsecsElapsed() / 1e6;
    network.deregisterObject(&listener);
    if (answer)
        *answer = listener.answer;
    return listener.failed ? -1 : ms;
}

void printLoadAverage()
{
    std::printf("Machine load average %s over %d cores\n", bench::loadAverage().c_str(),
                QThread::idealThreadCount());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    g_clock.start();
    const QStringList args = app.arguments();
    const int only = args.indexOf(QStringLiteral("--only"));
    const bool upToDateOnly = only > 0 && args.value(only + 1) == QLatin1String("up-to-date");

    // The GET baseline's answer is a file of the store answer's size, served by /download/.
    QTemporaryDir downloads;
    DemoServiceProcess service;
    if (!service.start({QStringLiteral("--packages"),
                        QStringLiteral(KORVEL_BIN_DIR "/demo/packages"),
                        QStringLiteral("--downloads"), downloads.path()})) {
        std::fprintf(stderr, "the demo service did not start\n");
        return 1;
    }
    const QString store = service.url(QStringLiteral("/hot/product/getPcMobileApp")).toString();
    // The main web view stands in: shown and painted once, as the client's is long before
    // any plugin loads (the font database and the backing store are set up by then).
    QWidget view;
    view.resize(1280, 800);
    view.show();
    waitFor([&view] { return view.isVisible(); });
    view.grab();
    // The client has asked the version service before any plugin loads: the network stack
    // of the GUI thread is up.
    {
        struct Listener : Common::NetworkListener
        {
            bool done = false;
            void onNetworkData(const QByteArray &, const QString &) override { }
            void onNetworkFinished(const QString &) override { done = true; }
            void onNetworkError(Common::NetworkError, const QString &, const QString &) override
            {
                done = true;
            }
        } listener;
        Common::Network version(QStringLiteral("queryClientVersion"));
        version.registerObject(&listener);
        version.setRequestUrl(service.url(QStringLiteral("/client/version")).toString());
        version.getRequest();
        waitFor([&listener] { return listener.done; });
        version.deregisterObject(&listener);
    }

    // 1. From an empty program folder: six downloads, installs and loads.
    TickMonitor ticks;
    std::unique_ptr<QTemporaryDir> installed;
    std::vector<double> coldMs, coldEventMs, coldCpuMs, coldTickMs;
    const int coldRounds = upToDateOnly ? 1 : kColdRounds;
    for (int round = 0; round < coldRounds; ++round) {
        std::unique_ptr<QTemporaryDir> folder = programFolder(store, QString());
        PluginLoader loader;
        loader.setParentWidget(&view);
        int failures = 0;
        QElapsedTimer clock;
        clock.start();
        ticks.start();
        app.startMeasuring();
        const bool done = runCycles(loader, 0, kModuleCount, &failures);
        app.stopMeasuring();
        coldTickMs.push_back(ticks.stop());
        coldMs.push_back(clock.nsecsElapsed() / 1e6);
        coldEventMs.push_back(app.longestWallMs);
        coldCpuMs.push_back(app.longestCpuMs);
        if (!done || failures) {
            std::fprintf(stderr, "a first cycle did not complete (%d failures)\n", failures);
            return 1;
        }
        loader.resetPlugins();
        installed = std::move(folder);
    }

    // Baseline of 1: the same event loop doing nothing for as long as a round took. On a busy
    // machine its gaps are the machine's, not the plugins'.
    std::vector<double> idleTickMs, idleEventMs;
    for (int round = 0; round < (upToDateOnly ? 0 : kColdRounds); ++round) {
        ticks.start();
        app.startMeasuring();
        QElapsedTimer idle;
        idle.start();
        waitFor([&] { return idle.elapsed() >= qint64(bench::median(coldMs)); });
        app.stopMeasuring();
        idleTickMs.push_back(ticks.stop());
        idleEventMs.push_back(app.longestWallMs);
    }

    // 2. Up to date: one module's cycle, marked by stage, and all six, against loading the
    // libraries directly.
    std::vector<double> oneMs, allMs, oneDirectMs, allDirectMs;
    std::vector<double> stageParse, stageToGui, stageStore, stageLoad, stageToSuccess;
    for (int round = 0; round < kRounds; ++round) {
        for (int count : {1, kModuleCount}) {
            std::unique_ptr<QTemporaryDir> folder = programFolder(store, installed->path());
            PluginLoader loader;
            loader.setParentWidget(&view);
            int failures = 0;
            QElapsedTimer clock;
            clock.start();
            StageMarks marks;
            const bool done = count == 1
                ? runMarkedCycle(loader, app, 1, &marks)
                : runCycles(loader, 1, count - 1, &failures) && runCycles(loader, 0, 1, &failures);
            (count == 1 ? oneMs : allMs).push_back(clock.nsecsElapsed() / 1e6);
            if (!done || failures) {
                std::fprintf(stderr, "an up-to-date cycle did not complete\n");
                return 1;
            }
            if (count == 1) {
                stageParse.push_back(marks.parsed - marks.sent);
                stageToGui.push_back(marks.updateStart - marks.parsed);
                stageStore.push_back(marks.answer - marks.updateStart);
                stageLoad.push_back(marks.loaded - marks.answer);
                stageToSuccess.push_back(marks.success - marks.loaded);
            }
            loader.resetPlugins();

            std::unique_ptr<QTemporaryDir> direct = programFolder(store, installed->path());
            clock.restart();
            int loaded = 0;
            for (int i = 0; i < count; ++i) {
                QPluginLoader plugin(direct->filePath(PluginLoader::platformFileName(
                    QLatin1String(kModules[(i + 1) % kModuleCount].file))));
                if (qobject_cast<AppPlugin::IAppPlugin *>(plugin.instance()))
                    ++loaded;
            }
            (count == 1 ? oneDirectMs : allDirectMs).push_back(clock.nsecsElapsed() / 1e6);
            if (loaded != count) {
                std::fprintf(stderr, "QPluginLoader loaded %d of %d\n", loaded, count);
                return 1;
            }
        }
    }

    // 3. The store's request alone against a GET whose answer has the same size, alternating,
    // on the connection the updater uses (one network stack per thread).
    QByteArray storeAnswer;
    if (exchangeOnce(store, QLatin1String(kModules[1].veskId), &storeAnswer) < 0)
        return 1;
    writeFile(downloads.filePath(QStringLiteral("same-size.json")),
              QByteArray(storeAnswer.size(), 'x'));
    const QString sameSize = service.url(QStringLiteral("/download/same-size.json")).toString();
    std::vector<double> postMs, getMs;
    for (int round = 0; round < 2 * kRounds; ++round) {
        QByteArray answer;
        postMs.push_back(exchangeOnce(store, QLatin1String(kModules[1].veskId), nullptr));
        getMs.push_back(exchangeOnce(sameSize, QString(), &answer));
        if (postMs.back() < 0 || getMs.back() < 0 || answer.size() != storeAnswer.size()) {
            std::fprintf(stderr, "a store request or its GET baseline failed\n");
            return 1;
        }
    }
    ConfigInfo::CStorePaths::setProgramFolder(QString());

    printLoadAverage();
    if (!upToDateOnly) {
        std::printf("Six packages fetched, installed and loaded (median of %d): %.0f ms\n",
                    kColdRounds, bench::median(coldMs));
        std::printf("  longest GUI-thread event: %.2f ms wall, %.2f ms of the thread's CPU; "
                    "longest 1 ms timer gap %.2f ms (medians over the rounds; goal: under 16 ms)\n",
                    bench::median(coldEventMs), bench::median(coldCpuMs),
                    bench::median(coldTickMs));
        std::printf("  worst round: %.2f ms wall, %.2f ms CPU, %.2f ms timer gap\n",
                    *std::max_element(coldEventMs.begin(), coldEventMs.end()),
                    *std::max_element(coldCpuMs.begin(), coldCpuMs.end()),
                    *std::max_element(coldTickMs.begin(), coldTickMs.end()));
        std::printf("  baseline, the idle event loop for as long: longest event %.2f ms, longest "
                    "timer gap %.2f ms\n",
                    bench::median(idleEventMs), bench::median(idleTickMs));
    }
    std::printf("Up to date, loadAppPluginsNotify to the plugins active (medians of %d):\n",
                kRounds);
    std::printf("  one module: %.1f ms, QPluginLoader directly: %.2f ms, ratio %.1f "
                "(goal: under 10 ms)\n",
                bench::median(oneMs), bench::median(oneDirectMs),
                bench::median(oneMs) / bench::median(oneDirectMs));
    std::printf("  six modules: %.1f ms, QPluginLoader directly: %.2f ms, ratio %.1f\n",
                bench::median(allMs), bench::median(allDirectMs),
                bench::median(allMs) / bench::median(allDirectMs));
    std::printf("  one module by stage (median, 90th percentile):\n");
    const struct
    {
        const char *name;
        const std::vector<double> &values;
    } stages[] = {
        {"page message read by the worker", stageParse},
        {"worker to GUI thread, update starts", stageToGui},
        {"app-store request to its answer", stageStore},
        {"answer to the plugin loaded and active", stageLoad},
        {"worker to GUI thread, sgnLoadSuccess", stageToSuccess},
    };
    for (const auto &stage : stages)
        std::printf("    %-42s %7.2f ms %7.2f ms\n", stage.name, bench::median(stage.values),
                    bench::percentile90(stage.values));
    std::printf("App-store request alone against a GET of the same answer size (%d bytes), "
                "median of %d alternating:\n",
                int(storeAnswer.size()), int(postMs.size()));
    std::printf("  POST %.2f ms, GET %.2f ms, ratio %.2f (goal: the POST under 2 ms)\n",
                bench::median(postMs), bench::median(getMs),
                bench::median(postMs) / bench::median(getMs));
    std::printf("bench-figure open_ms %.2f\n", bench::median(oneMs));
    std::printf("bench-figure store_post_ms %.2f\n", bench::median(postMs));
    std::printf("bench-figure same_size_get_ms %.2f\n", bench::median(getMs));
    return 0;
}
