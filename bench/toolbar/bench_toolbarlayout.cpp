// The toolbar placing 30 module buttons one after another (each switch fits the bar anew and
// tells the page) and re-fitting them on two resizes, against laying out 30 plain
// QPushButtons in a QHBoxLayout and resizing it the same way, measured in the same run in
// alternating blocks. Runs on the offscreen platform:
//   build/bench/bench_toolbarlayout
#include <support/BenchStats.h>

#include <TopToolBar/CTopToolBar.h>
#include <TopToolBar/QTopToolBar.h>

#include <Ostmark/config/CBaseInfo.h>
#include <Ostmark/bus/IWebNotifyBusHost.h>
#include <Ostmark/bus/MessageBus.h>
#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/session/AuthCenter.h>
#include <Web/LoginSuccessMsg.h>
#include <Web/MenuMsg.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kModules = 30;
constexpr int kBlocks = 10;
constexpr int kBlockSize = 10;
constexpr int kNarrow = 1440;
constexpr int kWide = 1920;

QString modulePath(int i)
{
    return QStringLiteral("/m%1/#/client/module").arg(i);
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void resizeAndSettle(QWidget &window, int width)
{
    window.resize(width, window.height());
    QCoreApplication::processEvents();
}

// Stands where the main page is, taking the bar's notifications.
class PageStandIn : public IWebNotifyBusHost
{
public:
    PageStandIn() { MessageBus::instance()->initRPCNotifyBus(this, QStringLiteral("Main")); }
    ~PageStandIn() { MessageBus::instance()->removeHost(this); }
    bool onRPCBusNotify(QString) override { return true; }
    bool onModuleBusNotify(QString) override { return false; }
};

// Every single module switch of the toolbar samples, in milliseconds.
std::vector<double> g_switches;

// One sample: login (an empty bar), 30 modules opened by the page, narrower, wider.
double toolbarSample(QWidget &window, QTopToolBar &bar)
{
    Web::LoginSuccessMsg login;
    login.strMethod = QStringLiteral("NotifyLoginSucc");
    bar.controller()->onRPCCall(&login);
    resizeAndSettle(window, kWide);
    settle();
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer one;
    for (int i = 0; i < kModules; ++i) {
        Web::MenuMsg open;
        open.strMethod = QStringLiteral("NotifySwitchMenuBtn");
        open.strMenuPath = modulePath(i);
        one.start();
        bar.controller()->onRPCCall(&open);
        g_switches.push_back(one.nsecsElapsed() / 1e6);
    }
    QCoreApplication::processEvents();
    resizeAndSettle(window, kNarrow);
    resizeAndSettle(window, kWide);
    return clock.nsecsElapsed() / 1e6;
}

// The same with plain buttons in a box layout.
double hboxSample()
{
    QWidget window;
    window.setGeometry(0, 0, kWide, 60);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    settle();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kModules; ++i) {
        auto *button = new QPushButton(QStringLiteral("Module %1").arg(i), &window);
        button->setMinimumSize(10, 40);
        layout->insertWidget(0, button);
        button->show();
        QCoreApplication::processEvents();
    }
    resizeAndSettle(window, kNarrow);
    resizeAndSettle(window, kWide);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir store;
    ConfigInfo::CStorePaths::setProgramFolder(store.path());
    ConfigInfo::CStorePaths::setUserStoreFolder(store.path());
    QStandardPaths::setTestModeEnabled(true);
    QDir::setCurrent(store.path());

    ConfigInfo::CBaseInfo *menus = ConfigInfo::CBaseInfo::instance();
    ConfigInfo::MenuInfo navigation;
    navigation.strMenuName = QStringLiteral("Navigation");
    navigation.strMenuPath = QStringLiteral("/#/client/navitation");
    navigation.bPresent = true;
    menus->setMenuInfo(navigation);
    for (int i = 0; i < kModules; ++i) {
        ConfigInfo::MenuInfo menu;
        menu.strMenuName = QStringLiteral("Module %1").arg(i);
        menu.strMenuPath = modulePath(i);
        menu.bPresent = true;
        menus->setMenuInfo(menu);
    }
    AuthCenter::instance()->setClientLoginedStatue(true);
    PageStandIn page;

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QTopToolBar(&window);
    layout->addWidget(bar);
    layout->addStretch(1);
    window.setGeometry(0, 0, kWide, 200);
    window.show();
    settle();

    std::vector<double> toolbar, hbox;
    for (int block = 0; block < kBlocks; ++block) {
        for (int i = 0; i < kBlockSize; ++i)
            toolbar.push_back(toolbarSample(window, *bar));
        for (int i = 0; i < kBlockSize; ++i)
            hbox.push_back(hboxSample());
    }
    const double toolbarMedian = bench::median(toolbar);
    const double hboxMedian = bench::median(hbox);
    std::printf("%d module buttons placed one after another, then re-fitted to %d and %d "
                "pixels (%d samples each)\n",
                kModules, kNarrow, kWide, kBlocks * kBlockSize);
    std::printf("  QTopToolBar: median %.2f ms, p90 %.2f ms (buttons in the bar at %d: %d)\n",
                toolbarMedian, bench::percentile90(toolbar), kWide,
                int(bar->shownMenuButtons().size()));
    std::printf("  QHBoxLayout: median %.2f ms, p90 %.2f ms\n", hboxMedian,
                bench::percentile90(hbox));
    std::printf("  ratio QTopToolBar / QHBoxLayout: %.2f\n", toolbarMedian / hboxMedian);
    std::printf("  one module switch of the bar: median %.2f ms, p99 %.2f ms, longest %.2f ms "
                "(goal: under 16)\n",
                bench::median(g_switches), bench::percentile(g_switches, 99),
                *std::max_element(g_switches.begin(), g_switches.end()));
    return 0;
}
