// The longest stall of the GUI thread while the page opens 30 modules one after another in
// the real main window, each once the bar has reported the previous one. Baselines in the same
// run: 30 page round trips that change the page but not the bar ("GetClientInfo" answered
// with "ReplyClientInfo", the page showing a counter), and 30 changes of the message button's
// look alone ("NewMessage", "MessageRead"). A 1 ms timer on the GUI thread measures the gaps;
// the delivery of every event is timed too, to tell the bar's own work (page messages handed
// to it) from painting the window. The web view reaches the screen as the client's start-up
// chooses (SceneGraphChoice): on a machine without a GPU Qt Quick's software scene graph draws
// it into the window; QT_QUICK_BACKEND=rhi keeps Qt Quick's OpenGL scene graph, with which Qt
// composes the whole window with OpenGL at every paint, in software on such a machine.
// Needs a display; as root also QTWEBENGINE_DISABLE_SANDBOX=1:
//   QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
//       tests/run-under-xvfb.sh build/bench/bench_toolbarstall
#include <support/BenchStats.h>
#include <support/DemoServiceProcess.h>
#include <support/EventLoopWait.h>

#include <TopToolBar/QMoreMenuBtns.h>
#include <TopToolBar/QTopToolBar.h>
#include <shell/SceneGraphChoice.h>
#include <shell/TarnRetailClient.h>

#include <Ostmark/config/CStorePaths.h>
#include <Web/CWebViewBase.h>
#include <os/OsOpenGL.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kModules = 30;
constexpr int kRounds = 8;

// In the page: a login with 30 modules, then opening them one after another, each once the
// bar's report names it; or 30 "GetClientInfo" round trips. state reads "done" at the end.
const char kPageScript[] = R"(
window.benchState = '';
window.benchModules = [];
for (var i = 0; i < 30; ++i)
    benchModules.push({menuName: 'Module ' + i, menuPath: '/m' + i + '/#/client/module',
                       menuNavigation: true});
benchModules.push({menuName: 'Navigation', menuPath: '/#/client/navitation',
                   menuNavigation: false});
window.benchNext = null;
ClientObject.RPCNotify.connect(function (text) {
    if (benchNext) benchNext(JSON.parse(text));
});
function benchCall(method, params) {
    ClientObject.RPCCall(JSON.stringify({method: method, params: params}));
}
window.benchLogin = function () {
    benchCall('NotifyLoginSucc', {userName: 'bench', menuList: benchModules});
};
window.benchOpenModules = function () {
    benchState = '';
    var i = 0;
    var open = function () {
        if (i === 30) { benchNext = null; benchState = 'done'; return; }
        benchCall('NotifySwitchMoudle', {menuPath: benchModules[i].menuPath});
    };
    benchNext = function (n) {
        if (n.method === 'NotifyMenuNumUpdate'
            && n.params.visibleMenuPath.indexOf(benchModules[i].menuPath) >= 0) {
            ++i;
            open();
        }
    };
    open();
};
// Only the message button's look changes, 30 times: the cost of painting any widget of the
// window, with no work of the bar's beyond it.
window.benchMarks = function () {
    benchState = '';
    var i = 0;
    benchNext = function (n) {
        if (n.method !== 'ReplyClientInfo') return;
        if (++i === 30) { benchNext = null; benchState = 'done'; return; }
        benchCall(i % 2 ? 'MessageRead' : 'NewMessage', {});
        benchCall('GetClientInfo', {});
    };
    benchCall('NewMessage', {});
    benchCall('GetClientInfo', {});
};
window.benchRoundTrips = function () {
    benchState = '';
    var i = 0;
    benchNext = function (n) {
        if (n.method !== 'ReplyClientInfo') return;
        document.getElementById('openModules').textContent = 'Round trip ' + (i + 1);
        if (++i === 30) { benchNext = null; benchState = 'done'; return; }
        benchCall('GetClientInfo', {});
    };
    benchCall('GetClientInfo', {});
};
)";

// Longest times of one phase, in milliseconds.
struct Phase
{
    double stall = 0; // gap between two ticks of a 1 ms timer, less the millisecond
    double dispatch = 0; // one page message handed to the listeners of the main web view
    double paint = 0; // one paint of the main window
};

// Times the delivery of every event at the outermost level, and keeps a 1 ms timer running
// while a phase is measured.
class BenchApp : public QApplication
{
public:
    BenchApp(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_phase.stall = std::max(m_phase.stall, m_tick.nsecsElapsed() / 1e6 - 1.0);
            m_tick.restart();
        });
    }

    void startPhase()
    {
        m_phase = Phase();
        m_tick.start();
        m_timer.start(1);
        m_measuring = true;
    }
    Phase stopPhase()
    {
        m_timer.stop();
        m_measuring = false;
        return m_phase;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_measuring || m_depth > 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = clock.nsecsElapsed() / 1e6;
        if (event->type() == QEvent::MetaCall && qobject_cast<Web::CWebViewBase *>(receiver))
            m_phase.dispatch = std::max(m_phase.dispatch, ms);
        else if (event->type() == QEvent::UpdateRequest && receiver->isWidgetType()
                 && static_cast<QWidget *>(receiver)->isWindow())
            m_phase.paint = std::max(m_phase.paint, ms);
        return result;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_tick;
    Phase m_phase;
    bool m_measuring = false;
    int m_depth = 0;
};

void printLoadAverage(const char *when)
{
    std::printf("load average %s: %s\n", when, bench::loadAverage().c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const os::GlDriverStrings gl = os::OsOpenGL::driverStrings();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const SceneGraphChoice::Backend sceneGraph = SceneGraphChoice::decide(gl, false, env);
    SceneGraphChoice::apply(sceneGraph);
    BenchApp app(argc, argv);
    DemoServiceProcess service;
    if (!service.start()) {
        std::fprintf(stderr, "the demo service did not start\n");
        return 1;
    }
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    const QString base = service.baseUrl().toString(QUrl::StripTrailingSlash);
    {
        QSettings local(programDir.filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
        local.setValue(QStringLiteral("Type/Language"), QStringLiteral("en"));
        local.setValue(QStringLiteral("Log/Enable"), false);
        local.setValue(QStringLiteral("Web/LoginUrl"), QString(base + QStringLiteral("/")));
        local.setValue(QStringLiteral("Web/VersionUrl"),
                       QString(base + QStringLiteral("/client/version")));
        local.setValue(QStringLiteral("Web/PlatformUrl"), base);
    }
    ConfigInfo::CStorePaths::setProgramFolder(programDir.path());
    ConfigInfo::CStorePaths::setUserStoreFolder(userDir.path());
    QStandardPaths::setTestModeEnabled(true);
    QDir::setCurrent(programDir.path());

    auto window = std::make_unique<TarnRetailClient>();
    window->show();
    QWebEnginePage *page = window->mainWebView()->findChild<QWebEngineView *>()->page();
    auto evaluate = [page](const QString &script) {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        korveltest::waitUntil([&] { return done; });
        return result;
    };
    if (!korveltest::waitUntil([&] {
            return evaluate(QStringLiteral("typeof ClientObject !== 'undefined' "
                                           "&& document.readyState === 'complete'"))
                .toBool();
        })) {
        std::fprintf(stderr, "the page did not come up\n");
        return 1;
    }
    evaluate(QString::fromLatin1(kPageScript));
    QTopToolBar *bar = window->topToolBar();
    printLoadAverage("at the start");

    std::vector<Phase> opening, marks, roundTrips;
    bool complete = true;
    auto runPhase = [&](const char *script, std::vector<Phase> &phases) {
        app.startPhase();
        evaluate(QString::fromLatin1(script));
        complete &= korveltest::waitUntil(
            [&] { return evaluate(QStringLiteral("benchState")).toString() == "done"; });
        phases.push_back(app.stopPhase());
    };
    for (int round = 0; round < kRounds; ++round) {
        evaluate(QStringLiteral("benchLogin()"));
        complete &= korveltest::waitUntil([&] { return bar->shownMenuButtons().size() == 1; });
        runPhase("benchOpenModules()", opening);
        runPhase("benchMarks()", marks);
        runPhase("benchRoundTrips()", roundTrips);
    }

    auto figures = [](const std::vector<Phase> &phases, double Phase::*field) {
        std::vector<double> values;
        for (const Phase &p : phases)
            values.push_back(p.*field);
        return std::make_pair(bench::median(values),
                              *std::max_element(values.begin(), values.end()));
    };
    std::printf("GUI thread while the page opens %d modules one after another (%d rounds; "
                "bar at %d pixels: %d buttons, %d waiting in the list)\n",
                kModules, kRounds, window->width(), int(bar->shownMenuButtons().size()),
                bar->moreMenu()->count() - 1);
    std::printf("  %s\n", qUtf8Printable(SceneGraphChoice::describe(sceneGraph, gl, env)));
    std::printf("  longest, ms (median of rounds / worst)  opening modules  message marks  "
                "round trips\n");
    const struct
    {
        const char *name;
        double Phase::*field;
    } rows[] = {{"stall", &Phase::stall},
                {"page message to its listeners", &Phase::dispatch},
                {"paint of the window", &Phase::paint}};
    for (const auto &row : rows) {
        const auto open = figures(opening, row.field);
        const auto mark = figures(marks, row.field);
        const auto trips = figures(roundTrips, row.field);
        std::printf("  %-38s %6.1f / %5.1f   %6.1f / %5.1f  %5.1f / %5.1f\n", row.name, open.first,
                    open.second, mark.first, mark.second, trips.first, trips.second);
    }
    const double openStall = figures(opening, &Phase::stall).first;
    std::printf("  ratio of the longest stalls (medians): opening / message marks %.2f, "
                "opening / round trips %.2f\n",
                openStall / std::max(0.1, figures(marks, &Phase::stall).first),
                openStall / std::max(0.1, figures(roundTrips, &Phase::stall).first));
    const auto within = std::count_if(opening.begin(), opening.end(),
                                      [](const Phase &p) { return p.stall <= 16; });
    std::printf("  goal, no stall over 16 ms while opening modules: met in %d of %d rounds\n",
                int(within), int(opening.size()));
    const auto openingStall = figures(opening, &Phase::stall);
    std::printf("bench-figure stall_ms %.1f\n", openingStall.first);
    std::printf("bench-figure worst_stall_ms %.1f\n", openingStall.second);
    std::printf("bench-figure paint_ms %.1f\n", figures(opening, &Phase::paint).first);
    printLoadAverage("at the end");
    std::printf("all rounds complete: %s\n", complete ? "yes" : "NO");
    window.reset();
    return complete ? 0 : 1;
}
