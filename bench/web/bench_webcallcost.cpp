// What a page call costs the client's processor: 100 000 sequential "GetClientInfo" calls
// through CWebViewBase (page call check, web message queue, notify bus, page), answered with
// "ReplyClientInfo", against the same number through the GUI-thread shell (the smallest
// QtWebEngine shell that does the client's job, replying on the GUI thread), in ten runs of
// 10 000 calls per side that take turns, so that load on the machine falls on both sides
// alike. The processor time is the client process's, all of its threads (getrusage), over
// each run; the render process's is given beside it, and the threads of the client process
// that took the time. Also: the wall-clock round trip as the page times it (the median of the
// ten runs' medians), and 2000 calls fired at once, all replies back in order.
// "--bridge" adds the web-view library's bridge with the reply made at once on the GUI thread,
// and "--hop" the bridge with the reply made on a worker thread and sent through the GUI
// thread's event loop (the floor of any reply made on a worker), to tell their shares from the
// rest of the client's; "--only shell|bridge|hop|view" runs one side alone, for a profiler's
// recording of it, and "--calls N" makes each run N calls.
//
// Needs a display; as root also QTWEBENGINE_DISABLE_SANDBOX=1:
//   QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
//       tests/run-under-xvfb.sh build/bench/bench_webcallcost
#include "BridgeReplies.h"
#include "GuiThreadShell.h"
#include "WebBenchContext.h"
#include <support/BenchStats.h>
#include <support/EventLoopWait.h>

#include <Web/CWebViewBase.h>

#include <Ostmark/config/CStorePaths.h>
#include <ZoCefView/ZoCefContext.h>
#include <ZoCefView/ZoCefWebView.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const int kRuns = 10;
int g_callsPerRun = 10000;
const int kBursts = 5;
const int kBurst = 2000;

double microseconds(const timeval &t)
{
    return double(t.tv_sec) * 1e6 + double(t.tv_usec);
}

// What this process has used so far, all threads.
struct Usage
{
    double cpuUs = 0; // user and system
    double minorFaults = 0;
    double switches = 0; // voluntary and involuntary context switches

    static Usage now()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return {microseconds(usage.ru_utime) + microseconds(usage.ru_stime),
                double(usage.ru_minflt), double(usage.ru_nvcsw + usage.ru_nivcsw)};
    }
    Usage operator-(const Usage &other) const
    {
        return {cpuUs - other.cpuUs, minorFaults - other.minorFaults, switches - other.switches};
    }
    Usage &operator+=(const Usage &other)
    {
        cpuUs += other.cpuUs;
        minorFaults += other.minorFaults;
        switches += other.switches;
        return *this;
    }
};

// Processor time of this thread, in microseconds.
double threadCpuUs()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
}

const double kUsPerTick = 1e6 / double(sysconf(_SC_CLK_TCK));

// utime + stime of a /proc stat line, in microseconds; the name is the text in parentheses.
bool parseStat(const QByteArray &line, QByteArray *name, double *us)
{
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    if (name)
        *name = line.mid(open + 1, close - open - 1);
    // After the name: state is field 3, utime field 14, stime field 15.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    *us = (fields.at(11).toDouble() + fields.at(12).toDouble()) * kUsPerTick;
    return true;
}

// Processor time of a whole process, all its threads, in microseconds.
double otherProcessCpuUs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    double us = 0;
    if (pid > 0 && stat.open(QIODevice::ReadOnly))
        parseStat(stat.readAll(), nullptr, &us);
    return us;
}

// Processor time of each thread of this process, by thread id: its name and microseconds.
std::map<QByteArray, std::pair<QByteArray, double>> threadTimes()
{
    std::map<QByteArray, std::pair<QByteArray, double>> times;
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        QByteArray name;
        double us = 0;
        if (stat.open(QIODevice::ReadOnly) && parseStat(stat.readAll(), &name, &us))
            times[tid.toLatin1()] = {name, us};
    }
    return times;
}

// One side of the comparison and what its runs took.
struct Side
{
    const char *key;
    const char *name;
    QWebEnginePage *page;
    std::vector<double> runMedians {}; // ms, each run's median round trip
    double callCount = 0;
    Usage client {}; // the client process, all threads
    double guiThreadUs = 0;
    double renderUs = 0; // the page's render process
    double wallUs = 0;
    std::map<QByteArray, double> threads {}; // by thread name, the GUI thread apart
    std::vector<double> bursts {}; // ms
    bool complete = true;

    double perCall(double us) const { return callCount > 0 ? us / callCount : 0; }
};

// One run of calls on a side: processor time of the client, of its GUI thread and of its
// threads by name, of the render process, and the round trips as the page timed them.
void runCalls(Side &side, int count, bool keep)
{
    const qint64 renderPid = side.page->renderProcessPid();
    const auto threadsBefore = threadTimes();
    const double renderBefore = otherProcessCpuUs(renderPid);
    const double guiBefore = threadCpuUs();
    const Usage clientBefore = Usage::now();
    QElapsedTimer wall;
    wall.start();
    const QString state
        = benchweb::run(side.page, QStringLiteral("roundTrips(%1, false)").arg(count), 600000);
    const double wallUs = wall.nsecsElapsed() / 1e3;
    const Usage client = Usage::now() - clientBefore;
    const double guiUs = threadCpuUs() - guiBefore;
    const double renderUs = otherProcessCpuUs(renderPid) - renderBefore;
    const auto threadsAfter = threadTimes();
    side.complete = side.complete && state == QLatin1String("rt");
    if (!keep)
        return;
    const std::vector<double> sent = benchweb::numbers(side.page, "sent");
    const std::vector<double> received = benchweb::numbers(side.page, "received");
    if (sent.size() != size_t(count) || received.size() != size_t(count)) {
        side.complete = false;
        return;
    }
    std::vector<double> roundTrips;
    for (size_t i = 0; i < sent.size(); ++i)
        roundTrips.push_back(received[i] - sent[i]);
    side.runMedians.push_back(bench::median(roundTrips));
    side.callCount += count;
    side.client += client;
    side.guiThreadUs += guiUs;
    side.renderUs += renderUs;
    side.wallUs += wallUs;
    const QByteArray guiTid = QByteArray::number(qint64(gettid()));
    for (const auto &entry : threadsAfter) {
        if (entry.first == guiTid)
            continue;
        const auto before = threadsBefore.find(entry.first);
        const double us
            = entry.second.second - (before == threadsBefore.end() ? 0 : before->second.second);
        side.threads[entry.second.first] += us;
    }
}

void printSide(const Side &side)
{
    std::printf("  %s\n", side.name);
    std::printf("    client process, all threads   %7.1f us per call (%.2f page faults, %.2f "
                "context switches)\n",
                side.perCall(side.client.cpuUs), side.perCall(side.client.minorFaults),
                side.perCall(side.client.switches));
    std::printf("      GUI thread                  %7.1f us\n", side.perCall(side.guiThreadUs));
    std::vector<std::pair<double, QByteArray>> threads;
    double rest = 0;
    for (const auto &entry : side.threads) {
        if (side.perCall(entry.second) >= 0.5)
            threads.push_back({entry.second, entry.first});
        else
            rest += entry.second;
    }
    std::sort(threads.rbegin(), threads.rend());
    for (const auto &thread : threads)
        std::printf("      %-27s %7.1f us\n", thread.second.constData(),
                    side.perCall(thread.first));
    std::printf("      %-27s %7.1f us\n", "other threads", side.perCall(rest));
    std::printf("    render process                %7.1f us per call\n",
                side.perCall(side.renderUs));
    std::printf("    wall clock                    %7.1f us per call; round trip median %.3f ms "
                "(median of %d runs' medians)\n",
                side.perCall(side.wallUs), bench::median(side.runMedians), kRuns);
}

void printLoadAverage(const char *when)
{
    std::printf("load average %s: %s\n", when, bench::loadAverage().c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelArden"));
    const QStringList arguments = app.arguments();
    const int onlyAt = int(arguments.indexOf(QStringLiteral("--only")));
    const QString only = onlyAt > 0 ? arguments.value(onlyAt + 1) : QString();
    const int callsAt = int(arguments.indexOf(QStringLiteral("--calls")));
    if (callsAt > 0)
        g_callsPerRun = std::max(1, arguments.value(callsAt + 1).toInt());
    const bool withBridge
        = arguments.contains(QStringLiteral("--bridge")) || only == QLatin1String("bridge");
    const bool withHop
        = arguments.contains(QStringLiteral("--hop")) || only == QLatin1String("hop");
    // The context goes after every view: locals made later are destroyed first.
    const WebBenchContext context;

    // The pages have the origin of the default login address, which the client trusts.
    const QUrl pageBase(QStringLiteral("http://127.0.0.1:18080/"));
    int loading = 0;
    const auto countLoad = [&loading](bool) { --loading; };

    benchweb::GuiThreadShell shell(pageBase);
    ++loading;
    QObject::connect(shell.page(), &QWebEnginePage::loadFinished, countLoad);
    shell.view()->resize(400, 300);
    shell.view()->show();

    // The library's bridge, each call answered at once on the GUI thread, and answered from a
    // worker thread.
    ZoCef::ZoCefWebView bridgeView;
    ZoCef::ZoCefWebView hopView;
    std::unique_ptr<benchweb::GuiReply> guiReply;
    std::unique_ptr<benchweb::HopQueue> hopQueue;
    for (ZoCef::ZoCefWebView *library : {&bridgeView, &hopView}) {
        if (!(library == &bridgeView ? withBridge : withHop))
            continue;
        ++loading;
        QObject::connect(library, &ZoCef::ZoCefWebView::sgnLoadFinished, countLoad);
        library->SetTrustedOrigins(QStringList {ZoCef::ZoCefWebView::originOf(pageBase)});
        library->SetHtml(QString::fromLatin1(benchweb::kViewPage), pageBase);
        library->resize(400, 300);
        library->show();
    }
    if (withBridge)
        guiReply = std::make_unique<benchweb::GuiReply>(&bridgeView);
    if (withHop)
        hopQueue = std::make_unique<benchweb::HopQueue>(&hopView);

    // The view under test, as the main window makes it.
    auto view = std::make_unique<Web::CWebViewBase>(QStringLiteral("Main"));
    ++loading;
    QObject::connect(view.get(), &Web::CWebViewBase::sgnLoadSuccess, countLoad);
    view->setBackgroundColor(Qt::white);
    view->setHtml(QString::fromLatin1(benchweb::kViewPage), pageBase);
    view->resize(400, 300);
    view->show();

    const auto pageOf
        = [](QWidget *widget) { return widget->findChild<QWebEngineView *>()->page(); };
    if (!korveltest::waitUntil([&] { return loading == 0; })) {
        std::fprintf(stderr, "pages did not come up\n");
        return 1;
    }
    std::vector<Side> sides {{"shell", "GUI-thread shell", shell.page()}};
    if (withBridge)
        sides.push_back({"bridge", "bridge, reply on the GUI thread", pageOf(&bridgeView)});
    if (withHop)
        sides.push_back({"hop", "bridge + worker hop", pageOf(&hopView)});
    sides.push_back({"view", "CWebViewBase", pageOf(view.get())});
    const auto runs = [&only](const Side &side) { return only.isEmpty() || only == side.key; };
    Side &shellSide = sides.front();
    Side &viewSide = sides.back();

    printLoadAverage("at the start");
    // What the process takes with nothing to do, for scale.
    const Usage idleBefore = Usage::now();
    QElapsedTimer idle;
    idle.start();
    korveltest::waitUntil([] { return false; }, 2000);
    const double idleUsPerS = (Usage::now() - idleBefore).cpuUs / (idle.nsecsElapsed() / 1e9);

    // A warm-up run on each side, then the runs taking turns.
    for (int run = 0; run <= kRuns; ++run) {
        for (Side &side : sides) {
            if (runs(side))
                runCalls(side, run == 0 ? 1000 : g_callsPerRun, run > 0);
        }
    }

    // Calls fired at once, taking turns between the sides.
    for (int round = 0; round < kBursts; ++round) {
        for (Side &side : sides) {
            if (!runs(side))
                continue;
            const QString state
                = benchweb::run(side.page, QStringLiteral("burst(%1, false)").arg(kBurst));
            side.complete = side.complete && state == QLatin1String("done true");
            side.bursts.push_back(
                benchweb::evaluate(side.page, QStringLiteral("elapsed")).toDouble());
        }
    }

    bool ok = true;
    for (const Side &side : sides)
        ok = ok && side.complete
            && (!runs(side) || side.callCount == double(kRuns) * g_callsPerRun);

    std::printf("processor time per page call, %d sequential calls on each side in %d runs "
                "taking turns (the client process idle: %.0f us per second)\n",
                kRuns * g_callsPerRun, kRuns, idleUsPerS);
    for (const Side &side : sides)
        printSide(side);
    std::vector<double> ratios;
    for (size_t run = 0; run < viewSide.runMedians.size() && run < shellSide.runMedians.size();
         ++run)
        ratios.push_back(viewSide.runMedians[run] / shellSide.runMedians[run]);
    std::printf("%d calls fired at once, all replies back in order (median of %d)\n", kBurst,
                kBursts);
    for (const Side &side : sides)
        std::printf("  %-32s %6.1f ms, ratio to the shell %.2f\n", side.name,
                    bench::median(side.bursts),
                    bench::median(side.bursts) / bench::median(shellSide.bursts));

    const double cpuRatio
        = viewSide.perCall(viewSide.client.cpuUs) / shellSide.perCall(shellSide.client.cpuUs);
    const double burstRatio = bench::median(viewSide.bursts) / bench::median(shellSide.bursts);
    std::printf("round trip, CWebViewBase / GUI-thread shell: %.2f (median of %d runs' ratios; "
                "medians %.3f ms / %.3f ms)\n",
                bench::median(ratios), int(ratios.size()), bench::median(viewSide.runMedians),
                bench::median(shellSide.runMedians));
    std::printf("CWebViewBase / GUI-thread shell: processor time per call %.2f (goal at most "
                "1.20), %d at once %.2f (goal at most 1.00)\n",
                cpuRatio, kBurst, burstRatio);
    printLoadAverage("at the end");
    std::printf("bench-figure cpu_ratio %.3f\n", cpuRatio);
    std::printf("bench-figure burst_ratio %.3f\n", burstRatio);
    std::printf("bench-figure round_trip_ratio %.3f\n", bench::median(ratios));
    std::printf("calls and replies complete and in order: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
