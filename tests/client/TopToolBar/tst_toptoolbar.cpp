// QPixmapCache::totalUsed(), which Qt declares for tests only.
#define Q_TEST_QPIXMAPCACHE

#include "PageNotifications.h"

#include <TopToolBar/CTopToolBar.h>
#include <TopToolBar/QButtonInMenu.h>
#include <TopToolBar/QMenuButton.h>
#include <TopToolBar/QMoreMenuBtns.h>
#include <TopToolBar/QTopToolBar.h>

#include <Ostmark/config/CBaseInfo.h>
#include <Ostmark/config/CConfig.h>
#include <Ostmark/config/CLocalConfig.h>
#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/session/AuthCenter.h>
#include <Web/FullScreenMsg.h>
#include <Web/LoginSuccessMsg.h>
#include <Web/MenuMsg.h>
#include <ZoGui/ZoDialog.h>
#include <dialogs/QLocalConfigWidget.h>
#include <lumo/DPrintLog.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kNavigation = QStringLiteral("/#/client/navitation");
const QString kHome = QStringLiteral("/client/firstPagePc");
const QString kUserInfo = QStringLiteral("/#/client/showInfo");

// Builds a module's menu path from its number, e.g. modulePath(3) gives "/m3/#/client/module";
// initTestCase registers numbers 1 to 30 as menus, so only those get buttons.
QString modulePath(int i)
{
    return QStringLiteral("/m%1/#/client/module").arg(i);
}

// Paths m1..mN, newest first: the order in which opened modules stand behind the navigation.
QStringList newestFirst(int from, int to)
{
    // Counts down from to to from, so newestFirst(3, 7) is m7, m6, m5, m4, m3; when from is
    // greater than to the list stays empty.
    QStringList paths;
    for (int i = to; i >= from; --i)
        paths << modulePath(i);
    return paths;
}

// Lets a single path be put in front of a list, as in kNavigation + newestFirst(3, 7), which is
// how the expected bar contents are written below.
QStringList operator+(const QString &first, const QStringList &rest)
{
    return QStringList {first} + rest;
}

// A mouse event at a screen position, as the window system delivers it to the widget there.
void sendMouseAt(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons)
{
    // The press is given in screen coordinates and mapped into the widget, so a drag can be
    // described by how far the mouse travels on the screen.
    const QPoint local = target->mapFromGlobal(global);
    // A move carries no triggering button; the held buttons go in the separate buttons argument,
    // which is how a drag with the left button down is expressed.
    QMouseEvent event(type, local, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the window position can be compared right after the
    // call returns.
    QApplication::sendEvent(target, &event);
}

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons)
{
    // The opposite of sendMouseAt: the position is local to the widget, and the global one is
    // derived from it.
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent event(type, local, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class tst_TopToolBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    // Both temporary directories are removed when the test object is destroyed; initTestCase
    // points the program and user stores at them.
    QTemporaryDir m_userDir;
    std::unique_ptr<PageNotifications> m_page;
    std::unique_ptr<QWidget> m_window; // the main window the bar drags
    // Owned by m_window through Qt parenting, so it is destroyed with the window in cleanup and
    // only reset to null here.
    QTopToolBar *m_bar = nullptr;

    void deliver(Web::CWebBaseMsg *msg)
    {
        // Takes ownership of a message built with new, so every caller can hand over a fresh
        // message and it is deleted once onRPCCall returns.
        std::unique_ptr<Web::CWebBaseMsg> owned(msg);
        m_bar->controller()->onRPCCall(owned.get());
    }
    // A bare page call with no dedicated message type; params stays empty unless the call needs a
    // JSON argument.
    void call(const QString &method, const QString &params = QString())
    {
        auto *msg = new Web::CWebBaseMsg;
        msg->strMethod = method;
        msg->strParam = params;
        deliver(msg);
    }
    void login()
    {
        // The session's login flag is set before the message is delivered, so the bar handles
        // NotifyLoginSucc with the session already logged in.
        AuthCenter::instance()->setClientLoginedStatue(true);
        auto *msg = new Web::LoginSuccessMsg;
        msg->strMethod = QStringLiteral("NotifyLoginSucc");
        deliver(msg);
    }
    void logout()
    {
        // Clears the session flag first, mirroring login, then sends the page's logout
        // notification.
        AuthCenter::instance()->setClientLoginedStatue(false);
        call(QStringLiteral("NotifyLoginOut"));
    }
    // The page shows a module: "NotifySwitchMoudle" as the web message queue passes it on.
    void open(const QString &path)
    {
        // A switch carries only the menu path; the tests send paths with a query string and
        // unknown paths through here too.
        auto *msg = new Web::MenuMsg;
        msg->strMethod = QStringLiteral("NotifySwitchMenuBtn");
        msg->strMenuPath = path;
        deliver(msg);
    }
    void openModules(int count)
    {
        // Opens m1 first, so the last one opened is the newest and stands first behind the
        // navigation.
        for (int i = 1; i <= count; ++i)
            open(modulePath(i));
    }
    QStringList barPaths() const
    {
        // Collects the paths of the shown buttons in bar order; the fitting test checks that index
        // i sits at x = 151 * i.
        QStringList paths;
        for (const QMenuButton *button : m_bar->shownMenuButtons())
            paths << button->menuPath();
        return paths;
    }
    QStringList overflowIds() const
    {
        // Includes the "closeAll" entry, which the expected lists always put last when the
        // overflow list is not empty.
        QStringList ids;
        for (const QButtonInMenu *entry : m_bar->moreMenu()->entries())
            ids << entry->menuId();
        return ids;
    }
    QMenuButton *button(const QString &path) const
    {
        // Returns null for a path that is not shown, including one waiting in the overflow list.
        for (QMenuButton *b : m_bar->shownMenuButtons()) {
            if (b->menuPath() == path)
                return b;
        }
        return nullptr;
    }
    QWidget *child(const char *name) const
    {
        // findChild searches all descendants by object name, so the bar's inner widgets are found
        // wherever they sit in its layout.
        return m_bar->findChild<QWidget *>(QLatin1String(name));
    }
    QWidget *moduleArea() const { return child("menuBtnArea"); }
    // Sizes the window so that the bar's module area gets this width.
    void setAreaWidth(int width)
    {
        // The width of everything beside the module area; the layout has no margins, so the bar is
        // as wide as the window and growing the window grows only the area.
        const int others = m_bar->width() - moduleArea()->width();
        m_window->resize(width + others, m_window->height());
        // QTRY_COMPARE waits until the resize has been laid out, because a shown window applies
        // its new size through events.
        QTRY_COMPARE(moduleArea()->width(), width);
    }
    QString selectedPath() const
    {
        // An empty string stands for no selection, which lets the fitting test compare a selection
        // captured before the bar shrinks.
        return m_bar->selectedMenuButton() ? m_bar->selectedMenuButton()->menuPath() : QString();
    }

private slots:
    void initTestCase()
    {
        // The program folder is also made the current directory; the logo test builds the skin
        // path from QDir::currentPath().
        ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(m_userDir.path());
        QStandardPaths::setTestModeEnabled(true);
        QDir::setCurrent(m_programDir.path());
        // Registers the menus the bar may show: navigation, home, the alarm centre and modules 1
        // to 30; paths not registered here get no button.
        ConfigInfo::CBaseInfo *menus = ConfigInfo::CBaseInfo::instance();
        auto addMenu = [menus](const QString &name, const QString &path) {
            ConfigInfo::MenuInfo info;
            info.strMenuName = name;
            info.strMenuPath = path;
            info.bPresent = true;
            menus->setMenuInfo(info);
        };
        addMenu(QStringLiteral("Navigation"), kNavigation);
        addMenu(QStringLiteral("Home"), kHome);
        addMenu(QStringLiteral("Alarm centre"), QStringLiteral("/alarm/#/client/infoCenter"));
        for (int i = 1; i <= 30; ++i)
            addMenu(QStringLiteral("Module %1").arg(i), modulePath(i));
    }

    void init()
    {
        // Each test gets a new page recorder, window and bar, so buttons, overflow entries and
        // recorded page calls never carry over.
        m_page = std::make_unique<PageNotifications>();
        m_window = std::make_unique<QWidget>();
        // Frameless, so the window position and the bar's global coordinates differ only by the
        // bar's place in the layout, which the drag and clamp tests depend on.
        m_window->setWindowFlags(Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_bar = new QTopToolBar(m_window.get());
        layout->addWidget(m_bar);
        layout->addStretch(1);
        // The second argument turns dragging on; noDragInFullScreenOrWhenSwitchedOff passes false
        // to turn it off.
        m_bar->setMainWindow(m_window.get(), true);
        // 1440 wide, the width clampToScreens is given in its own test, and wide enough for the
        // 1510-pixel module area that setAreaWidth asks for.
        m_window->setGeometry(100, 100, 1440, 300);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        login();
        // Clearing after login means every test starts with the navigation button alone and no
        // page calls recorded.
        m_page->clear();
    }

    void cleanup()
    {
        // Destroying the window takes the bar with it; the page recorder goes last, after the bar
        // that sends to it.
        m_window.reset();
        m_bar = nullptr;
        m_page.reset();
    }

    void loginShowsNavigationAndUserButtons()
    {
        // Starts logged out: no message or settings button and an empty bar.
        logout();
        QSignalSpy loggedIn(m_bar, &QTopToolBar::sgnLogin);
        QVERIFY(!child("msgBtn")->isVisible());
        QVERIFY(!child("LocalConfigBtn")->isVisible());
        QVERIFY(barPaths().isEmpty());
        login();
        QCOMPARE(loggedIn.count(), 1);
        QCOMPARE(barPaths(), QStringList({kNavigation}));
        // The navigation has no close button, which is why closing the last module in another test
        // leaves it in place.
        QVERIFY(!button(kNavigation)->isClosable());
        QVERIFY(child("msgBtn")->isVisible());
        QVERIFY(child("LocalConfigBtn")->isVisible());
        // The user photo: the default one, since the session has no photo address.
        QVERIFY(child("photoLab")->isVisible());
        QCOMPARE(m_page->lastVisibleMenus(), QStringList({kNavigation}));
    }

    void menuCapacity_data()
    {
        // Buttons are 130 wide and each further one needs 151 more, so n buttons need 130 + 151 *
        // (n - 1): two need 281, six 885, seven 1036, and at 1510 ten fit (1489) but eleven (1640)
        // do not.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("buttons");
        // Even with no width the capacity is one, so the selected button always has a place.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one button") << 130 << 1;
        QTest::newRow("just short of two") << 280 << 1;
        QTest::newRow("two") << 281 << 2;
        QTest::newRow("six, exactly") << 885 << 6;
        QTest::newRow("900") << 900 << 6;
        QTest::newRow("just short of seven") << 1035 << 6;
        QTest::newRow("seven") << 1036 << 7;
        QTest::newRow("1510") << 1510 << 10;
    }

    void menuCapacity()
    {
        QFETCH(int, width);
        QFETCH(int, buttons);
        QCOMPARE(QTopToolBar::menuCapacity(width), buttons);
    }

    // Modules open behind the navigation, newest first; what does not fit waits in the
    // overflow list, newest on top, and comes back in order when the bar grows.
    void fitting_data()
    {
        QTest::addColumn<int>("modules"); // opened one after another, m1 first
        QTest::addColumn<QString>("select"); // switched to again before the bar shrinks
        QTest::addColumn<int>("narrow"); // module area width then
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("overflow");
        QTest::addColumn<QStringList>("grown"); // the bar at 1510 pixels again

        // Seven modules and the navigation make eight buttons; at 900 six fit, so m2 and m1 move
        // to the overflow list, newest on top, followed by "closeAll".
        QTest::newRow("8 buttons where 6 fit")
            << 7 << QString() << 900 << kNavigation + newestFirst(3, 7)
            << newestFirst(1, 2) + QStringList {"closeAll"} << kNavigation + newestFirst(1, 7);
        // Re-opening m1, which is already shown, does not move it; when the bar shrinks it keeps
        // the last slot because it is selected, so m3 and m2 overflow and later return after it in
        // list order.
        QTest::newRow("the selected last button stays")
            << 7 << modulePath(1) << 900
            << kNavigation + newestFirst(4, 7) + QStringList {modulePath(1)}
            << QStringList {modulePath(3), modulePath(2), "closeAll"}
            << kNavigation + newestFirst(4, 7)
                + QStringList {modulePath(1), modulePath(3), modulePath(2)};
        // Twelve buttons at 1510 where ten fit: m2 and m1 overflow from the start, and growing to
        // the same width changes nothing.
        QTest::newRow("1510 keeps 10")
            << 11 << QString() << 1510 << kNavigation + newestFirst(3, 11)
            << newestFirst(1, 2) + QStringList {"closeAll"} << kNavigation + newestFirst(3, 11);
        // At 200 only one button fits, so the selected m1 stays alone and even the navigation
        // waits in the list.
        QTest::newRow("only the selected one left")
            << 4 << modulePath(1) << 200 << QStringList {modulePath(1)}
            << QStringList {kNavigation, modulePath(4), modulePath(3), modulePath(2), "closeAll"}
            << QStringList {modulePath(1), kNavigation, modulePath(4), modulePath(3),
                            modulePath(2)};
        QTest::newRow("all fit") << 5 << QString() << 1000 << kNavigation + newestFirst(1, 5)
                                 << QStringList() << kNavigation + newestFirst(1, 5);
    }

    void fitting()
    {
        QFETCH(int, modules);
        QFETCH(QString, select);
        QFETCH(int, narrow);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, overflow);
        QFETCH(QStringList, grown);

        setAreaWidth(1510);
        openModules(modules);
        if (!select.isEmpty())
            open(select);
        // Captured before shrinking, to show that the selection survives the move to the overflow
        // list.
        const QString selected = selectedPath();
        setAreaWidth(narrow);
        QCOMPARE(barPaths(), bar);
        QCOMPARE(overflowIds(), overflow);
        QCOMPARE(child("moreBtn")->isVisible(), !overflow.isEmpty());
        QCOMPARE(selectedPath(), selected);
        QVERIFY(button(selected)->isVisible());
        for (int i = 0; i < bar.size(); ++i) {
            // Each button is 130 by 40 at y = 12, with a step of 151, so the third one (i = 2)
            // sits at x = 302.
            QCOMPARE(button(bar.at(i))->geometry(), QRect(151 * i, 12, 130, 40));
            // Every shown button must end inside the narrow area, except a lone button, which is
            // kept even when the area is narrower than it.
            QVERIFY(button(bar.at(i))->geometry().right() < narrow || bar.size() == 1);
        }
        setAreaWidth(1510);
        QCOMPARE(barPaths(), grown);
        // The page is always told the same visible menus that the bar shows.
        QCOMPARE(m_page->lastVisibleMenus(), barPaths());
    }

    // The page opens a module that waits in the overflow list: the page is asked to show it,
    // and its next switch puts it into the bar.
    void openingAModuleFromTheOverflowList()
    {
        // At 900 six buttons fit, so after seven modules m2 and m1 are in the overflow list.
        setAreaWidth(900);
        openModules(7); // m1 and m2 in the list
        m_page->clear();
        QSignalSpy changed(m_bar, &QTopToolBar::sgnMenuChange);
        open(modulePath(1));
        // The first switch to an overflowed module leaves the bar alone and only asks the page to
        // show it, taking it out of the list.
        QCOMPARE(m_page->menuClicks(), QStringList({modulePath(1)}));
        QCOMPARE(overflowIds(), QStringList({modulePath(2), "closeAll"}));
        QCOMPARE(changed.count(), 0);
        open(modulePath(1));
        // The second switch puts m1 in the newest place behind the navigation, and m3 is pushed
        // into the list on top of m2.
        QCOMPARE(barPaths(), kNavigation + QStringList {modulePath(1)} + newestFirst(4, 7));
        QCOMPARE(overflowIds(), QStringList({modulePath(3), modulePath(2), "closeAll"}));
        QCOMPARE(selectedPath(), modulePath(1));
        QCOMPARE(changed.count(), 1);
        // The controller's current path moved on with the first switch already.
        QCOMPARE(changed.first(), QVariantList({modulePath(1), modulePath(1)}));
    }

    void switchesAndPaths()
    {
        QSignalSpy changed(m_bar, &QTopToolBar::sgnMenuChange);
        open(kHome);
        // The query string is cut off, so the alarm centre's button is found and selected.
        open(QStringLiteral("/alarm/#/client/infoCenter?msgId=42&type=2"));
        QCOMPARE(m_bar->currentMenuPath(), QStringLiteral("/alarm/#/client/infoCenter"));
        QCOMPARE(selectedPath(), QStringLiteral("/alarm/#/client/infoCenter"));
        // Home goes in front of the navigation, not in the newest-first order of modules.
        QCOMPARE(barPaths(), QStringList({kHome, kNavigation, "/alarm/#/client/infoCenter"}));
        QVERIFY(!button(kHome)->isClosable());
        QCOMPARE(m_page->lastVisibleMenus(), barPaths());

        // The user's own page and paths without a menu have no button: nothing is selected.
        open(kUserInfo);
        QVERIFY(!m_bar->selectedMenuButton());
        open(QStringLiteral("/no/#/such/menu"));
        QVERIFY(!m_bar->selectedMenuButton());
        QCOMPARE(barPaths().size(), 3);
        // One change per switch, four in all; each carries the previous path and the new one, as
        // the third shows for the switch to the user's page.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(changed.at(2), QVariantList({"/alarm/#/client/infoCenter", kUserInfo}));
    }

    void clickingAButtonAsksThePage()
    {
        openModules(2);
        // Clicks inside the button body, away from its close button.
        QTest::mouseClick(button(modulePath(1)), Qt::LeftButton, {}, QPoint(40, 20));
        const QList<QJsonObject> clicks = m_page->params(QStringLiteral("MenuClicked"));
        QCOMPARE(clicks.size(), 1);
        // Both fields of the request carry the menu path.
        QCOMPARE(clicks.first(),
                 QJsonObject({{"menuCode", modulePath(1)}, {"menuPath", modulePath(1)}}));
        // The bar changes only when the page switches.
        QCOMPARE(selectedPath(), modulePath(2));

        // The user photo asks the page for the user's own page.
        QTest::mousePress(child("photoLab"), Qt::LeftButton);
        QCOMPARE(m_page->menuClicks().last(), kUserInfo);
    }

    // Closing the selected module selects its right neighbour (the left one when it was the
    // last); closing another one leaves the selection alone.
    void closing_data()
    {
        QTest::addColumn<bool>("byPage");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("clicks");
        // Bar: navigation, m3, m2, m1.
        for (bool byPage : {false, true}) {
            const char *who = byPage ? "page" : "user";
            // The selected m2 sits between m3 and m1, so its right neighbour m1 is asked for.
            QTest::addRow("%s closes the selected middle one", who)
                << byPage << modulePath(2) << modulePath(2) << QStringList {modulePath(1)};
            // m1 is the last button, so its left neighbour m2 is asked for.
            QTest::addRow("%s closes the selected last one", who)
                << byPage << modulePath(1) << modulePath(1) << QStringList {modulePath(2)};
            // Closing m3 while m1 is selected asks the page for nothing.
            QTest::addRow("%s closes another one", who)
                << byPage << modulePath(3) << modulePath(1) << QStringList();
        }
    }

    void closing()
    {
        QFETCH(bool, byPage);
        QFETCH(QString, closed);
        QFETCH(QString, select);
        QFETCH(QStringList, clicks);
        openModules(3);
        // m1 to m3 are open, so this switch selects an already shown button without reordering the
        // bar.
        open(select);
        m_page->clear();
        QSignalSpy reported(m_bar, &QTopToolBar::sgnMenuBtnClosed);
        // Taken before the close so that its visibility can be checked afterwards.
        QMenuButton *target = button(closed);
        if (byPage) {
            // The page's close is found by menuPath; the menuCode value here matches nothing.
            call(QStringLiteral("CloseVideoShop"),
                 QStringLiteral("{\"menuCode\":\"x\",\"menuPath\":\"%1\"}").arg(closed));
            // A close requested by the page is not reported back by sgnMenuBtnClosed; only the
            // user's close is.
            QCOMPARE(reported.count(), 0);
        } else {
            target->findChild<QPushButton *>(QStringLiteral("closeBtn"))->click();
            // The user's close reports the closed path as the signal's first argument.
            QCOMPARE(reported.count(), 1);
            QCOMPARE(reported.first().first().toString(), closed);
        }
        QVERIFY(!barPaths().contains(closed));
        QVERIFY(!target->isVisible());
        QCOMPARE(m_page->menuClicks(), clicks);
        QCOMPARE(m_page->lastVisibleMenus(), barPaths());
        // After a close that asks for a neighbour, nothing is selected until the page actually
        // switches.
        if (!clicks.isEmpty())
            QVERIFY(!m_bar->selectedMenuButton());
        // The page's next switch selects the neighbour.
        if (!clicks.isEmpty()) {
            open(clicks.first());
            QCOMPARE(selectedPath(), clicks.first());
        }
    }

    void closingTheLastModuleShowsTheNavigation()
    {
        openModules(1);
        // Closed by the page: the navigation cannot close, so it stays and is asked for.
        call(QStringLiteral("CloseVideoShop"),
             QStringLiteral("{\"menuPath\":\"%1\"}").arg(modulePath(1)));
        QCOMPARE(barPaths(), QStringList({kNavigation}));
        QCOMPARE(m_page->menuClicks(), QStringList({kNavigation}));
    }

    void closeAllKeepsHomeAndNavigation()
    {
        // Home, navigation and seven modules make nine buttons where six fit, so m3, m2 and m1
        // wait in the list.
        setAreaWidth(900);
        open(kHome);
        openModules(7);
        QCOMPARE(overflowIds(),
                 QStringList({modulePath(3), modulePath(2), modulePath(1), "closeAll"}));
        m_page->clear();
        QSignalSpy reported(m_bar, &QTopToolBar::sgnMenuBtnClosed);
        QTest::mousePress(child("moreBtn"), Qt::LeftButton);
        QTRY_VERIFY(m_bar->moreMenu()->isVisible());
        // The overflow menu opens just below the bar, in screen coordinates.
        QCOMPARE(m_bar->moreMenu()->y(), m_bar->mapToGlobal(QPoint(0, m_bar->height())).y());
        QButtonInMenu *closeAll = m_bar->moreMenu()->entries().last();
        QTest::mouseClick(closeAll, Qt::LeftButton, {}, QPoint(10, 10));
        QStringList closed;
        // The closed paths are sorted before the comparison, so the order in which the modules are
        // reported does not matter.
        for (const QList<QVariant> &args : reported)
            closed << args.first().toString();
        closed.sort();
        QStringList all = newestFirst(1, 7);
        all.sort();
        QCOMPARE(closed, all);
        // Home and navigation cannot be closed and stay; the overflow list empties and its button
        // hides.
        QCOMPARE(barPaths(), QStringList({kHome, kNavigation}));
        QCOMPARE(m_bar->moreMenu()->count(), 0);
        QVERIFY(!child("moreBtn")->isVisible());
        QCOMPARE(m_page->menuClicks(), QStringList({kNavigation}));
        QVERIFY(!m_bar->moreMenu()->isVisible());
    }

    void logoutEmptiesTheBarAndTheList()
    {
        setAreaWidth(900);
        // Eight modules at 900 leave three in the list plus "closeAll".
        openModules(8);
        QVERIFY(m_bar->moreMenu()->count() > 1);
        QSignalSpy loggedOut(m_bar, &QTopToolBar::sgnLogout);
        logout();
        QCOMPARE(loggedOut.count(), 1);
        QVERIFY(barPaths().isEmpty());
        QCOMPARE(m_bar->moreMenu()->count(), 0);
        for (const char *name : {"moreBtn", "msgBtn", "LocalConfigBtn", "photoLab"})
            QVERIFY2(!child(name)->isVisible(), name);
        // Buttons still inside the module area after logout must all be hidden.
        for (const QMenuButton *left : moduleArea()->findChildren<QMenuButton *>())
            QVERIFY(!left->isVisible());
        // The next login starts from the navigation alone, with buttons made anew.
        login();
        QCOMPARE(barPaths(), QStringList({kNavigation}));
    }

    void fullScreen()
    {
        QSignalSpy toggled(m_bar, &QTopToolBar::sgnFullScreen);
        auto *fullScreenBtn = qobject_cast<QToolButton *>(child("fullScreenBtn"));
        // Called before going full screen; the check after the click expects no new-message mark
        // on the message button.
        m_bar->showNewMessage();
        fullScreenBtn->click();
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.last().first().toBool(), true);
        QCOMPARE(fullScreenBtn->property("bFullScreen").toBool(), true);
        // The tool tip names the next action: "reset" while in full screen and "Fullscreen"
        // otherwise.
        QCOMPARE(fullScreenBtn->toolTip(), QStringLiteral("reset"));
        QCOMPARE(m_page->params(QStringLiteral("FullScreen")).last(),
                 QJsonObject({{"bFullScreen", true}}));
        QCOMPARE(child("msgBtn")->property("newMessage").toBool(), false);

        // A double click on the bar toggles like the button.
        sendMouse(m_bar, QEvent::MouseButtonDblClick, QPoint(700, 5), Qt::LeftButton);
        QCOMPARE(toggled.last().first().toBool(), false);
        QCOMPARE(fullScreenBtn->toolTip(), QStringLiteral("Fullscreen"));

        // The page's "FullScreen" sets the state, whatever it was.
        for (bool on : {true, true, false}) {
            auto *msg = new Web::FullScreenMsg;
            msg->strMethod = QStringLiteral("FullScreen");
            msg->bFullScreen = on;
            deliver(msg);
            QCOMPARE(toggled.last().first().toBool(), on);
            QCOMPARE(m_bar->isFullScreen(), on);
        }
    }

    void windowButtonsAndPageCalls()
    {
        QSignalSpy closeClicked(m_bar, &QTopToolBar::sgnClose);
        QSignalSpy minimised(m_bar, &QTopToolBar::sgnMinSize);
        QSignalSpy closeApp(m_bar, &QTopToolBar::sgnCloseApp);
        QSignalSpy message(m_bar, &QTopToolBar::sgnMsgBtnCliceked);
        // The bar's own close button, found among the tool buttons, since the module buttons'
        // close buttons are push buttons with the same name.
        m_bar->findChild<QToolButton *>(QStringLiteral("closeBtn"))->click();
        qobject_cast<QToolButton *>(child("minBtn"))->click();
        call(QStringLiteral("MinSize"));
        call(QStringLiteral("CloseApp"));
        QTest::mousePress(child("msgBtn"), Qt::LeftButton);
        QCOMPARE(closeClicked.count(), 1);
        // Two: one from the minimise button and one from the page's "MinSize" call.
        QCOMPARE(minimised.count(), 2);
        QCOMPARE(closeApp.count(), 1);
        QCOMPARE(message.count(), 1);
        // The message signal carries a point in screen coordinates, 390 pixels in from the bar's
        // right edge and 44 down.
        QCOMPARE(message.first().first().toPoint(),
                 m_bar->mapToGlobal(QPoint(m_bar->width() - 390, 44)));
    }

    void messageMark()
    {
        QWidget *msgBtn = child("msgBtn");
        // The mark is a dynamic property, set by "NewMessage" or setNewMessage and cleared by
        // "MessageRead" or by the message dialog hiding.
        call(QStringLiteral("NewMessage"));
        QCOMPARE(msgBtn->property("newMessage").toBool(), true);
        call(QStringLiteral("MessageRead"));
        QCOMPARE(msgBtn->property("newMessage").toBool(), false);
        m_bar->setNewMessage(true);
        QCOMPARE(msgBtn->property("newMessage").toBool(), true);
        m_bar->onMsgDlgHide();
        QCOMPARE(msgBtn->property("newMessage").toBool(), false);
    }

    void userMenuEntries()
    {
        QMenu *menu = m_bar->personMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("personMenu"));
        const QList<QAction *> actions = menu->actions();
        // Three entries; the settings and about tests use the first and the third.
        QCOMPARE(actions.size(), 3);

        QTest::mousePress(child("LocalConfigBtn"), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        // Below the bar, under the settings button.
        QCOMPARE(menu->y(), m_bar->mapToGlobal(QPoint(0, m_bar->height())).y());
        menu->hide();
    }

    // The settings entry shows the stored settings in a modal dialog, afresh each time: OK
    // saves and closes, Cancel forgets, and a saved alarm-ball change leaves by the bar.
    void settingsDialog()
    {
        ConfigInfo::CConfig *config = ConfigInfo::CConfig::instance();
        ConfigInfo::PicAccessInfo pictures = config->getPicAccessInfo();
        pictures.strPicPath = m_userDir.filePath(QStringLiteral("pictures"));
        // The picture and record folders are pointed into the temporary user directory and the
        // alarm ball is switched off, so the dialog opens with a known, unchecked state.
        QVERIFY(config->setPicAccessInfo(pictures));
        ConfigInfo::RecordConfig records = config->getRecordConfig();
        records.strRecordPath = m_userDir.filePath(QStringLiteral("records"));
        QVERIFY(config->setRecordConfig(records));
        ConfigInfo::Alarm alarm = config->getAlarm();
        alarm.bAlarmBall = false;
        QVERIFY(config->setAlarm(alarm));

        QSignalSpy switched(m_bar, &QTopToolBar::sgnAlarmBallSwitchChanged);
        QAction *settings = m_bar->personMenu()->actions().at(0);
        settings->trigger();
        ZoGUI::ZoDialog *dialog = m_bar->localConfigDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->isModal());
        // The frame and title bar add 2 pixels of width and 42 of height around the 682 by 440
        // form.
        QCOMPARE(dialog->size(), QSize(682 + 2, 440 + 40 + 2)); // title bar and frame
        auto *form = dialog->findChild<QLocalConfigWidget *>();
        QVERIFY(form);
        QCOMPARE(form->size(), QSize(682, 440));
        auto *ball = form->findChild<QCheckBox *>(QStringLiteral("chkSuspendBall"));
        QVERIFY(!ball->isChecked());
        ball->click();
        form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QVERIFY(!dialog->isVisible());
        // Saving the changed alarm ball emits one signal carrying the new value and stores it in
        // the configuration.
        QCOMPARE(switched.count(), 1);
        QCOMPARE(switched.first().first().toBool(), true);
        QCOMPARE(config->getAlarm().bAlarmBall, true);

        settings->trigger();
        // The same dialog object comes back, and the box shows the stored true.
        QCOMPARE(m_bar->localConfigDialog(), dialog);
        QVERIFY(ball->isChecked());
        ball->click();
        // Cancel drops the unchecking; reopening shows the stored value again, and no further
        // signal or change follows.
        form->findChild<QPushButton *>(QStringLiteral("btnCancle"))->click();
        QVERIFY(!dialog->isVisible());
        settings->trigger();
        QVERIFY(ball->isChecked());
        dialog->reject(); // the title bar's close button
        QVERIFY(!dialog->isVisible());
        QCOMPARE(switched.count(), 1);
        QCOMPARE(config->getAlarm().bAlarmBall, true);
    }

    void aboutDialog()
    {
        QAction *about = m_bar->personMenu()->actions().at(2);
        about->trigger();
        ZoGUI::ZoDialog *dialog = m_bar->aboutDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->isModal());
        // 2 pixels of frame and 42 of title bar and frame around the 560 by 355 content.
        QCOMPARE(dialog->size(), QSize(560 + 2, 355 + 40 + 2));
        QWidget *content = dialog->findChild<QWidget *>(QStringLiteral("VersionWidget"));
        QVERIFY(content && content->isVisible());
        QCOMPARE(content->size(), QSize(560, 355));
        dialog->reject();
        about->trigger();
        // The about dialog is also kept and shown again rather than made anew.
        QCOMPARE(m_bar->aboutDialog(), dialog);
        QVERIFY(dialog->isVisible());
    }

    void malformedCloseVideoShopIsLogged_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("logged");
        // Valid JSON that is not an object is logged as a format error with the raw text.
        QTest::newRow("array") << "[1,2]"
                               << "Json format error[[1,2]]";
        // Text that does not parse is logged as a JSON error.
        QTest::newRow("not JSON") << "{menuPath:"
                                  << "Json error[";
    }

    void malformedCloseVideoShopIsLogged()
    {
        QFETCH(QString, params);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("toolbar.log"));
        // The log is sent to a file of its own so the message can be found by reading it back
        // after Flush.
        QVERIFY(lumo::DPrintLog::instance()->SetFile(logFile.toLocal8Bit().constData()));
        openModules(2);
        call(QStringLiteral("CloseVideoShop"), params);
        // The navigation and both modules stay, as neither bad call closes anything.
        QCOMPARE(barPaths().size(), 3);
        lumo::DPrintLog::instance()->Flush();
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains(logged.toUtf8()), qPrintable(logged));
    }

    // A wobble of up to 8 pixels does not move the window; more does, and from then on the
    // window follows the mouse exactly.
    void dragThreshold_data()
    {
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<bool>("moves");
        // Each axis is checked on its own: 8 in both directions, 16 in Manhattan length, still
        // does not move.
        QTest::newRow("5 right") << QPoint(5, 0) << false;
        QTest::newRow("5 up") << QPoint(0, -5) << false;
        QTest::newRow("8 both ways") << QPoint(8, -8) << false;
        // Once a move goes past 8 pixels, the window jumps the full travel, not the travel less
        // the threshold.
        QTest::newRow("9 right") << QPoint(9, 0) << true;
        QTest::newRow("9 down") << QPoint(0, 9) << true;
        QTest::newRow("9 left, 3 up") << QPoint(-9, -3) << true;
    }

    void dragThreshold()
    {
        QFETCH(QPoint, travel);
        QFETCH(bool, moves);
        m_window->move(200, 150);
        const QPoint start = m_window->pos();
        // Empty bar between the module buttons and the right-hand group.
        const QPoint grip = m_bar->mapToGlobal(QPoint(700, 6));
        sendMouseAt(m_bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        sendMouseAt(m_bar, QEvent::MouseMove, grip + travel, Qt::LeftButton);
        QCOMPARE(m_window->pos(), moves ? start + travel : start);
        if (moves) {
            // After the threshold is passed, a further 3 by 2 move moves the window by exactly
            // that much.
            sendMouseAt(m_bar, QEvent::MouseMove, grip + travel + QPoint(3, 2), Qt::LeftButton);
            QCOMPARE(m_window->pos(), start + travel + QPoint(3, 2));
        }
        sendMouseAt(m_bar, QEvent::MouseButtonRelease, grip + travel, Qt::NoButton);
        const QPoint after = m_window->pos();
        // After release, moving the mouse with no button held leaves the window where it is.
        sendMouseAt(m_bar, QEvent::MouseMove, grip + travel + QPoint(40, 40), Qt::NoButton);
        QCOMPARE(m_window->pos(), after);
    }

    void noDragInFullScreenOrWhenSwitchedOff()
    {
        m_window->move(200, 150);
        const QPoint grip(700, 6);
        // Full screen blocks dragging even with dragging switched on.
        m_bar->setFullScreen(true);
        sendMouse(m_bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        sendMouse(m_bar, QEvent::MouseMove, grip + QPoint(50, 50), Qt::LeftButton);
        sendMouse(m_bar, QEvent::MouseButtonRelease, grip, Qt::NoButton);
        QCOMPARE(m_window->pos(), QPoint(200, 150));
        m_bar->setFullScreen(false);
        // false turns dragging off; the press and move below must not move the window.
        m_bar->setMainWindow(m_window.get(), false);
        sendMouse(m_bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        sendMouse(m_bar, QEvent::MouseMove, grip + QPoint(50, 50), Qt::LeftButton);
        QCOMPARE(m_window->pos(), QPoint(200, 150));
    }

    void clampToScreens_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<QPoint>("result");
        // Available screen areas; each clamp leaves at least 20 pixels of the window on a screen.
        const QList<QRect> one {QRect(0, 0, 1920, 1040)};
        const QList<QRect> two {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        // The window is 1440 wide.
        QTest::newRow("on the screen") << one << QPoint(300, 200) << QPoint(300, 200);
        QTest::newRow("partly off to the left") << one << QPoint(-1000, 200) << QPoint(-1000, 200);
        // The right edge must stay 20 pixels onto the screen: 0 + 20 - 1440 = -1420.
        QTest::newRow("off to the left") << one << QPoint(-1430, 200) << QPoint(-1420, 200);
        // Right edge of the screen is 1919, so x stops at 1919 - 20 = 1899.
        QTest::newRow("off to the right") << one << QPoint(1950, 200) << QPoint(1899, 200);
        QTest::newRow("above") << one << QPoint(300, -40) << QPoint(300, 0);
        // The bottom row is 1039, so y stops at 1039 - 20 = 1019.
        QTest::newRow("below") << one << QPoint(300, 1100) << QPoint(300, 1019);
        QTest::newRow("off to the top left") << one << QPoint(-1500, -10) << QPoint(-1420, 0);
        QTest::newRow("on the second screen") << two << QPoint(2500, 900) << QPoint(2500, 900);
        // The second screen's right edge is 3199 and its bottom 1023, giving 3179 and 1003.
        QTest::newRow("off the second screen") << two << QPoint(3300, 1030) << QPoint(3179, 1003);
        // Below the shorter second screen but above the bottom of the first: pulled up onto
        // the second, not left in the gap.
        QTest::newRow("below the shorter screen")
            << two << QPoint(2500, 1035) << QPoint(2500, 1003);
    }

    void clampToScreens()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, target);
        QFETCH(QPoint, result);
        QCOMPARE(QTopToolBar::clampToScreens(target, 1440, screens), result);
    }

    // The window never leaves the screen by dragging: it stops with a strip in reach.
    void dragStopsAtTheScreen()
    {
        m_window->move(200, 150);
        const QPoint grip = m_bar->mapToGlobal(QPoint(700, 6));
        // The expectations below follow the clamp rules of clampToScreens applied to the primary
        // screen's available area.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        sendMouseAt(m_bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        // Moving 400 up from y = 150 would put the window above the screen; it stops at the top.
        sendMouseAt(m_bar, QEvent::MouseMove, grip + QPoint(0, -400), Qt::LeftButton);
        QCOMPARE(m_window->pos(), QPoint(200, 0));
        sendMouseAt(m_bar, QEvent::MouseMove, grip + QPoint(screen.width() + 500, 0),
                    Qt::LeftButton);
        QCOMPARE(m_window->pos(), QPoint(screen.right() - 20, 150));
        sendMouseAt(m_bar, QEvent::MouseMove, grip + QPoint(-3000, 2000), Qt::LeftButton);
        // The window stops with 20 pixels in reach on the left and its top 20 pixels above the
        // bottom.
        QCOMPARE(m_window->pos(),
                 QPoint(screen.left() + 20 - m_window->width(), screen.bottom() - 20));
        sendMouseAt(m_bar, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    }

    void roundPhoto()
    {
        // A null pixmap comes back null rather than as an empty round image.
        QVERIFY(QTopToolBar::GetRoundPixmap(QPixmap(), 30).isNull());
        QPixmap square(64, 64);
        square.fill(Qt::red);
        const QImage round = QTopToolBar::GetRoundPixmap(square, 30).toImage();
        QCOMPARE(round.size(), QSize(30, 30));
        // The corners of the 30 by 30 result are transparent and its centre keeps the source
        // colour.
        QCOMPARE(qAlpha(round.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(round.pixel(29, 29)), 0);
        QCOMPARE(round.pixelColor(15, 15), QColor(Qt::red));

        UserPhotoInfo info;
        info.pixPhoto = square;
        info.strUserName = QStringLiteral("alice");
        // The user's name becomes the photo's tool tip.
        m_bar->updateUserInfo(info);
        auto *photo = qobject_cast<QLabel *>(child("photoLab"));
        QVERIFY(photo->isVisible());
        QCOMPARE(photo->toolTip(), QStringLiteral("alice"));
        QVERIFY(!photo->pixmap(Qt::ReturnByValue).isNull());
    }

    // Names from the page show in tool tips as written: markup in them is text, so a tool
    // tip never makes Qt lay out markup (nested tables would hold the window for seconds).
    void namesInToolTipsAreText()
    {
        QString name = QStringLiteral("inner");
        // Twenty levels of nested tables, the kind of markup whose layout is costly if a tool tip
        // renders it.
        for (int i = 0; i < 20; ++i)
            name = QStringLiteral("<table><tr><td>a</td><td>%1</td></tr></table>").arg(name);
        ConfigInfo::MenuInfo menu;
        menu.strMenuName = name;
        menu.strMenuPath = QStringLiteral("/hostile/#/client/name");
        menu.bPresent = true;
        ConfigInfo::CBaseInfo::instance()->setMenuInfo(menu);
        open(menu.strMenuPath);
        QVERIFY(button(menu.strMenuPath));
        // The logo gets the same name as its tool tip text.
        m_bar->updateLogo(false, name);
        UserPhotoInfo info;
        info.strUserName = name;
        m_bar->updateUserInfo(info);

        for (QWidget *widget : {static_cast<QWidget *>(button(menu.strMenuPath)), child("btnLogo"),
                                child("photoLab")}) {
            const QString tip = widget->toolTip();
            QElapsedTimer clock;
            clock.start();
            QToolTip::showText(widget->mapToGlobal(QPoint(5, 5)), tip, widget);
            const qint64 elapsed = clock.elapsed();
            QToolTip::hideText();
            // Showing each tip must take under 500 milliseconds.
            QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
            // Read back as HTML, the tip gives the name unchanged, so the markup was turned into
            // text rather than laid out.
            QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), name);
        }
    }

    void guideMaskCoversTheBar()
    {
        m_bar->showGuideMask(true);
        QWidget *mask = child("guideMask");
        QVERIFY(mask && mask->isVisible());
        // The mask covers the whole bar and follows it when the window is resized; QTRY waits for
        // the resize to be laid out.
        QCOMPARE(mask->geometry(), m_bar->rect());
        m_window->resize(1600, m_window->height());
        QTRY_COMPARE(mask->geometry(), m_bar->rect());
        m_bar->showGuideMask(false);
        QVERIFY(!mask->isVisible());
    }

    // Every login names the logo again. Logins with the same picture leave Qt's pixmap cache
    // as the first one left it (a new icon per login added a copy of the picture each time);
    // a picture replaced between two logins still shows.
    void loginsWithTheSameLogoAddNothingToThePixmapCache()
    {
        // The logo file sits under the current directory, which initTestCase set to the temporary
        // program folder, in the configured skin's folder.
        const QString file = QDir::currentPath() + QStringLiteral("/Skin/")
            + ConfigInfo::CLocalConfig::instance()->getSkinPath()
            + QStringLiteral("/TarnRetailClient/leftLogo.png");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // Large enough that one copy weighs a whole unit of totalUsed() (a megabyte).
        QImage picture(1024, 512, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
        auto *logo = qobject_cast<QPushButton *>(child("btnLogo"));
        // The icon size matches the picture, so painting the button uses a full-size copy of the
        // picture.
        logo->setIconSize(picture.size());
        auto loginAndPaint = [&] {
            logout();
            login();
            m_bar->updateLogo(false, QStringLiteral("Store"));
            // grab() paints the button, which is when the icon's pixmap is made and cached.
            logo->grab();
        };
        loginAndPaint();
        // The cache use after the first login is the baseline; ten more logins with the same
        // picture must leave it unchanged.
        const int used = QPixmapCache::totalUsed();
        for (int i = 0; i < 10; ++i)
            loginAndPaint();
        QCOMPARE(QPixmapCache::totalUsed(), used);

        picture.fill(Qt::darkRed);
        QVERIFY(picture.save(file));
        loginAndPaint();
        // After the picture file changes, the next login shows the new colour.
        QCOMPARE(logo->icon().pixmap(picture.size()).toImage().pixelColor(5, 5),
                 QColor(Qt::darkRed));
        // The file is removed so that the skin folder does not keep the test picture.
        QFile::remove(file);
    }
};

QTEST_MAIN(tst_TopToolBar)
#include "tst_toptoolbar.moc"
