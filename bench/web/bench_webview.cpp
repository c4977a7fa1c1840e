// Page-to-client-to-page round trips through CWebViewBase ("GetClientInfo" answered with
// "ReplyClientInfo": page call check, web message queue, notify bus, page), timed inside the
// pages, against baselines measured in the same run:
//   - a bare QWebChannel echo: a QObject on a channel in the page's own world, whose return
//     value is the reply (the transport's floor);
//   - a GUI-thread shell: the smallest QtWebEngine shell that does the client's job, with the
//     channel in the isolated world, each call written to a property of the channel object,
//     the reply built on the GUI thread and delivered by runJavaScript;
//   - the web-view library's bridge with the reply built at once on the GUI thread (what the
//     bridge costs by itself), and with a bare DMessageQueue hop (the floor of any reply made
//     on a worker thread).
// The round trips of CWebViewBase and of the shell are also cut into stages: the page times
// the whole round trip with its own clock (performance.now()), the client times each step
// from the bridge receiving the call to the reply handed to the browser with its clock
// (lumo::DProbe points, steady clock), and the rest of each round trip is the two legs
// between page and client, both ways together. (The page's wall clock, timeOrigin + now(),
// drifts against the system's by up to hundreds of microseconds within a run here, too much
// to split those two legs.)
// Then: calls from a sub-frame of the view's page (relayed through the top frame), and
// 100 000 calls fired at once, each answered with its own number (none lost, order kept),
// with the memory the client process holds before and after.
//
// Needs a display; as root also QTWEBENGINE_DISABLE_SANDBOX=1:
//   QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
//       tests/run-under-xvfb.sh build/bench/bench_webview
#include "BridgeReplies.h"
#include "ChannelScript.h"
#include "GuiThreadShell.h"
#include "WebBenchContext.h"
#include <support/BenchStats.h>
#include <support/EventLoopWait.h>

#include <Web/CWebBaseMsg.h>
#include <Web/CWebViewBase.h>
#include <Web/IWebListener.h>
#include <Web/QCefView.h>

#include <Ostmark/config/CStorePaths.h>
#include <ZoCefView/ZoCefContext.h>
#include <ZoCefView/ZoCefPageScripts.h>
#include <ZoCefView/ZoCefWebView.h>
#include <lumo/DMessage.h>
#include <lumo/DMessageQueue.h>
#include <lumo/DProbe.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>

using benchweb::evaluate;
using benchweb::kViewPage;
using benchweb::numbers;
using benchweb::run;

namespace {

const int kBlocks = 10; // round trips run in alternating blocks, so that load on the
const int kBlockSize = 100; // machine falls on all sides alike
const int kBursts = 3;
const int kBurst = 2000;
const int kFrameBlocks = 3;
const int kMany = 100000;

// The reference echo: a QObject on a QWebChannel in the main world, answering each call.
const char kEchoPage[] = R"(<!DOCTYPE html><html><body><script>
var call = JSON.stringify({method: 'GetClientInfo', params: {}});
var clock = function () { return performance.timeOrigin + performance.now(); };
var runs = 0;
var finish = function (state) { window.state = state; document.title = state + ' ' + ++runs; };
window.state = '';
window.sent = [];
window.received = [];
window.elapsed = 0;
new QWebChannel(qt.webChannelTransport, function (channel) {
    var echo = channel.objects.echo;
    window.roundTrips = function (count) {
        sent = []; received = [];
        var next = function () {
            sent.push(clock());
            echo.echo(call, function () {
                received.push(clock());
                if (received.length < count) next(); else finish('rt');
            });
        };
        next();
    };
    window.burst = function (count) {
        var got = 0, inOrder = true, started = performance.now();
        for (var i = 0; i < count; ++i) {
            echo.echo('b' + i, function (reply) {
                if (reply !== 'b' + got) inOrder = false;
                if (++got === count) {
                    elapsed = performance.now() - started;
                    finish('done ' + inOrder);
                }
            });
        }
    };
    finish('ready');
});
</script></body></html>)";

// Time stamps of the probe points, in microseconds of the steady clock. Each point is passed by
// one thread only, and the benchmark reads them once the page has its last reply.
struct Stamps
{
    std::array<std::vector<double>, lumo::DProbe::PointCount> at;

    Stamps()
    {
        for (std::vector<double> &v : at)
            v.reserve(4 * kBlockSize);
    }
    void clear()
    {
        for (std::vector<double> &v : at)
            v.clear();
    }
};
Stamps g_stamps;

double nowUs()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

void stamp(lumo::DProbe::Point point)
{
    g_stamps.at[point].push_back(nowUs());
}

// Sends each "Echo" call of the page back as a notification with the call's number, as a
// component of the client answers a page call on the GUI thread.
class EchoListener : public Web::IWebListener
{
public:
    explicit EchoListener(Web::CWebViewBase *view)
        : m_view(view)
    { }

    void onRPCCall(Web::CWebBaseMsg *msg) override
    {
        const QJsonObject params = QJsonDocument::fromJson(msg->strParam.toUtf8()).object();
        m_view->notifyWeb(QStringLiteral(R"({"method":"Echo","n":%1})")
                              .arg(params.value(QLatin1String("n")).toInt()));
    }

private:
    Web::CWebViewBase *m_view;
};

class EchoObject : public QObject
{
    Q_OBJECT

public slots:
    QString echo(const QString &text) { return text; }
};

// Kilobytes of this process's memory: resident now, and at most so far.
std::pair<long, long> memoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    long rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return {rss, peak};
}

// One side of the comparison, and the stages that its round trips are cut into: the probe
// points it passes, in order, between the page's send and the page's arrival.
struct Side
{
    const char *name;
    QWebEnginePage *page;
    std::vector<lumo::DProbe::Point> points;
    std::function<void(bool)> stamping;
    std::vector<double> roundTrips {}; // ms
    std::vector<std::vector<double>> stages {}; // µs, between consecutive probe points
    std::vector<double> inClient {}; // µs, from the first probe point to the last
    std::vector<double> legs {}; // µs: page to client plus client to page
    std::vector<double> bursts {}; // ms
    bool complete = true;
};

const char *pointName(lumo::DProbe::Point point)
{
    switch (point) {
    case lumo::DProbe::CallReceived:
        return "bridge receives the call";
    case lumo::DProbe::CallQueued:
        return "call pushed into the queue";
    case lumo::DProbe::CallTaken:
        return "worker starts on it";
    case lumo::DProbe::NotifyBuilt:
        return "reply built";
    case lumo::DProbe::NotifyOnGuiThread:
        return "GUI thread takes the reply";
    case lumo::DProbe::NotifySentToPage:
        return "reply handed to the browser";
    case lumo::DProbe::PointCount:
        break;
    }
    return "?";
}

// Adds one block's round trips and, for a side with probe points, its stages.
void collect(Side &side, int count)
{
    const std::vector<double> sent = numbers(side.page, "sent"); // ms, the page's clock
    const std::vector<double> received = numbers(side.page, "received");
    if (sent.size() != size_t(count) || received.size() != size_t(count)) {
        side.complete = false;
        return;
    }
    for (int i = 0; i < count; ++i)
        side.roundTrips.push_back(received[size_t(i)] - sent[size_t(i)]);
    if (side.points.empty())
        return;
    for (lumo::DProbe::Point point : side.points) {
        if (g_stamps.at[point].size() != size_t(count))
            side.complete = false;
    }
    if (!side.complete)
        return;
    side.stages.resize(side.points.size() - 1);
    for (size_t i = 0; i < size_t(count); ++i) {
        for (size_t p = 1; p < side.points.size(); ++p)
            side.stages[p - 1].push_back(g_stamps.at[side.points[p]][i]
                                         - g_stamps.at[side.points[p - 1]][i]);
        const double span
            = g_stamps.at[side.points.back()][i] - g_stamps.at[side.points.front()][i];
        side.inClient.push_back(span);
        side.legs.push_back((received[i] - sent[i]) * 1000 - span);
    }
}

void printStage(const char *what, const std::vector<double> &us)
{
    std::printf("    %-66s %7.1f us  (p10 %6.1f, p90 %7.1f)\n", what, bench::median(us),
                bench::percentile(us, 10), bench::percentile90(us));
}

void printBreakdown(const Side &side)
{
    std::printf("  %s\n", side.name);
    if (!side.complete || side.stages.empty()) {
        std::printf("    (incomplete: a probe point was missed)\n");
        return;
    }
    std::vector<double> roundTrips;
    for (double ms : side.roundTrips)
        roundTrips.push_back(ms * 1000);
    printStage("round trip, as the page times it", roundTrips);
    printStage("between page and client, both ways together", side.legs);
    const QByteArray span = QByteArray("in the client: ") + pointName(side.points.front()) + " -> "
        + pointName(side.points.back());
    printStage(span.constData(), side.inClient);
    for (size_t s = 0; side.stages.size() > 1 && s < side.stages.size(); ++s) {
        const QByteArray stage
            = QByteArray("  ") + pointName(side.points[s]) + " -> " + pointName(side.points[s + 1]);
        printStage(stage.constData(), side.stages[s]);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelArden"));
    // The context goes after every view: locals made later are destroyed first.
    const WebBenchContext context;

    // The bare echo.
    QWebEngineView echoView;
    EchoObject echo;
    QWebChannel channel;
    channel.registerObject(QStringLiteral("echo"), &echo);
    echoView.page()->setWebChannel(&channel);
    injectQtWebChannelScript(echoView.page());
    echoView.setHtml(QString::fromLatin1(kEchoPage));
    echoView.show();
    QWebEnginePage *echoPage = echoView.page();

    // The pages below have the origin of the default login address, which the client trusts.
    const QUrl pageBase(QStringLiteral("http://127.0.0.1:18080/"));
    int loading = 0;
    const auto countLoad = [&loading](bool) { --loading; };

    // The GUI-thread shell.
    benchweb::GuiThreadShell shell(pageBase);
    QWebEnginePage *shellPage = shell.page();
    ++loading;
    QObject::connect(shellPage, &QWebEnginePage::loadFinished, countLoad);
    shell.view()->resize(400, 300);
    shell.view()->show();

    // The library's bridge, answered on the GUI thread and through a worker.
    ZoCef::ZoCefWebView bridgeView;
    ZoCef::ZoCefWebView hopView;
    for (ZoCef::ZoCefWebView *view : {&bridgeView, &hopView}) {
        ++loading;
        QObject::connect(view, &ZoCef::ZoCefWebView::sgnLoadFinished, countLoad);
        view->SetTrustedOrigins(QStringList {ZoCef::ZoCefWebView::originOf(pageBase)});
        view->SetHtml(QString::fromLatin1(kViewPage), pageBase);
        view->resize(400, 300);
        view->show();
    }
    benchweb::GuiReply guiReply(&bridgeView);
    benchweb::HopQueue hopQueue(&hopView);

    // The view under test, as the main window makes it.
    auto view = std::make_unique<Web::CWebViewBase>(QStringLiteral("Main"));
    EchoListener echoListener(view.get());
    view->registerListener(QStringLiteral("Echo"), &echoListener);
    ++loading;
    QObject::connect(view.get(), &Web::CWebViewBase::sgnLoadSuccess, countLoad);
    view->setBackgroundColor(Qt::white);
    view->setHtml(QString::fromLatin1(kViewPage), pageBase);
    view->resize(400, 300);
    view->show();

    const auto pageOf
        = [](QWidget *widget) { return widget->findChild<QWebEngineView *>()->page(); };
    if (!korveltest::waitUntil(
            [&] { return evaluate(echoPage, QStringLiteral("state")) == "ready"; })
        || !korveltest::waitUntil([&] { return loading == 0; })) {
        std::fprintf(stderr, "pages did not come up\n");
        return 1;
    }

    using lumo::DProbe;
    const auto probe = [](bool on) { DProbe::install(on ? &stamp : nullptr); };
    std::vector<Side> sides {
        {"bare QWebChannel echo", echoPage, {}, {}},
        {"GUI-thread shell",
         shellPage,
         {DProbe::CallReceived, DProbe::NotifyBuilt, DProbe::NotifySentToPage},
         probe},
        {"bridge, reply on the GUI thread",
         pageOf(&bridgeView),
         {DProbe::CallReceived, DProbe::NotifySentToPage},
         probe},
        {"bridge + worker hop", pageOf(&hopView), {}, {}},
        {"CWebViewBase",
         pageOf(view.get()),
         {DProbe::CallReceived, DProbe::CallQueued, DProbe::CallTaken, DProbe::NotifyBuilt,
          DProbe::NotifyOnGuiThread, DProbe::NotifySentToPage},
         probe},
    };
    const Side &bare = sides[0];
    const Side &shellSide = sides[1];
    Side &viewSide = sides[4];

    std::printf("page clock step %.1f us\n",
                evaluate(viewSide.page, QStringLiteral("clockStep()")).toDouble() * 1000);

    // Sequential round trips: a warm-up block on each side, then alternating blocks.
    bool ok = true;
    for (int block = 0; block <= kBlocks; ++block) {
        for (Side &side : sides) {
            g_stamps.clear();
            if (side.stamping)
                side.stamping(true);
            const QString state
                = run(side.page, QStringLiteral("roundTrips(%1, false)").arg(kBlockSize));
            if (side.stamping)
                side.stamping(false);
            ok = ok && state == QLatin1String("rt");
            if (block > 0)
                collect(side, kBlockSize);
        }
    }
    for (const Side &side : sides)
        ok = ok && side.roundTrips.size() == size_t(kBlocks * kBlockSize);

    const double bareMedian = bench::median(bare.roundTrips);
    const double shellMedian = bench::median(shellSide.roundTrips);
    std::printf("sequential round trips GetClientInfo -> ReplyClientInfo (%d on each side)\n",
                kBlocks * kBlockSize);
    for (const Side &side : sides)
        std::printf("  %-32s median %.3f ms, p90 %.3f ms, ratio to bare %.2f, to the shell %.2f\n",
                    side.name, bench::median(side.roundTrips), bench::percentile90(side.roundTrips),
                    bench::median(side.roundTrips) / bareMedian,
                    bench::median(side.roundTrips) / shellMedian);
    std::printf("stages of one round trip (medians of %d)\n", kBlocks * kBlockSize);
    printBreakdown(shellSide);
    printBreakdown(sides[2]);
    printBreakdown(viewSide);

    // Calls fired at once, alternating between the sides.
    for (int round = 0; round < kBursts; ++round) {
        for (Side &side : sides) {
            const QString state = run(side.page, QStringLiteral("burst(%1, false)").arg(kBurst));
            ok = ok && state == QLatin1String("done true");
            side.bursts.push_back(evaluate(side.page, QStringLiteral("elapsed")).toDouble());
        }
    }
    std::printf("%d calls fired at once, all replies back in order (median of %d)\n", kBurst,
                kBursts);
    for (const Side &side : sides)
        std::printf("  %-32s %6.1f ms, ratio to bare %.2f, to the shell %.2f\n", side.name,
                    bench::median(side.bursts),
                    bench::median(side.bursts) / bench::median(bare.bursts),
                    bench::median(side.bursts) / bench::median(shellSide.bursts));

    std::printf("CWebViewBase / GUI-thread shell: round trip %.2f (goal at most 1.20), "
                "%d at once %.2f (goal at most 1.00)\n",
                bench::median(viewSide.roundTrips) / shellMedian, kBurst,
                bench::median(viewSide.bursts) / bench::median(shellSide.bursts));

    // Calls from the sub-frame, relayed by the top frame's bridge.
    std::vector<double> frameRoundTrips, frameBursts;
    for (int block = 0; block < kFrameBlocks; ++block) {
        QString state = run(viewSide.page, QStringLiteral("roundTrips(%1, true)").arg(kBlockSize));
        ok = ok && state == QLatin1String("rt");
        const std::vector<double> sent = numbers(viewSide.page, "sent");
        const std::vector<double> received = numbers(viewSide.page, "received");
        for (size_t i = 0; i < std::min(sent.size(), received.size()); ++i)
            frameRoundTrips.push_back(received[i] - sent[i]);
        state = run(viewSide.page, QStringLiteral("burst(%1, true)").arg(kBurst));
        ok = ok && state == QLatin1String("done true");
        frameBursts.push_back(evaluate(viewSide.page, QStringLiteral("elapsed")).toDouble());
    }
    ok = ok && frameRoundTrips.size() == size_t(kFrameBlocks * kBlockSize);
    std::printf("CWebViewBase, calls from a sub-frame: round trip median %.3f ms (p90 %.3f), "
                "%d at once %.1f ms\n",
                bench::median(frameRoundTrips), bench::percentile90(frameRoundTrips), kBurst,
                bench::median(frameBursts));

    // Many calls at once, each answered with its own number by a listener; twice, so that
    // memory kept by the client shows as growth in the second round. Resident memory is
    // also given after free memory has gone back to the system (malloc_trim): what the
    // allocator keeps from the peak is not in use.
    const std::pair<long, long> before = memoryKb();
    for (int round = 1; round <= 2; ++round) {
        const QString state = run(viewSide.page, QStringLiteral("numbered(%1)").arg(kMany), 600000);
        ok = ok && state == QLatin1String("done true");
        const double ms = evaluate(viewSide.page, QStringLiteral("elapsed")).toDouble();
        korveltest::waitUntil([] { return false; }, 2000); // let the view settle
        const std::pair<long, long> after = memoryKb();
        malloc_trim(0);
        const std::pair<long, long> trimmed = memoryKb();
        std::printf(
            "CWebViewBase, %d numbered calls at once (round %d): %s in %.0f ms; client "
            "process resident %ld MB before, %ld MB after (%ld MB trimmed), peak %ld MB\n",
            kMany, round, state == QLatin1String("done true") ? "all back in order" : "FAILED", ms,
            before.first / 1024, after.first / 1024, trimmed.first / 1024, after.second / 1024);
    }

    std::printf("calls and replies complete and in order: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}

#include "bench_webview.moc"
