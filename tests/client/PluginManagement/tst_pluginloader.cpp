#include "PluginFolder.h"

#include <PluginManagement/PluginLoader.h>

#include <Ostmark/config/CBaseInfo.h>
#include <Ostmark/session/AuthCenter.h>
#include <Web/CWebBaseMsg.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

Q_DECLARE_METATYPE(AppPluginLoadStatus_t::Reason)

namespace {

const QString kVideo = QStringLiteral("/basic/#/client/videoPlayBack");
const QString kCashRegister = QStringLiteral("/device/#/client/cashRegister");
const QString kIntercom = QStringLiteral("/client/VideoIntercom");
const QString kVideoWall = QStringLiteral("/device/#/client/videoWall");

// A loader over a program folder of its own, as the main window makes it.
struct Fixture
{
    Fixture()
    {
        // The app store of these tests is never there: updates fail at once.
        folder.write(QStringLiteral("Localcfg.ini"),
                     "[Web]\nAppStoreUrl=http://127.0.0.1:1/hot/product/getPcMobileApp\n");
        loader = std::make_unique<PluginLoader>();
        loader->setParentWidget(&view);
    }

    void send(const QString &method, const QString &params = QStringLiteral("{}"))
    {
        Web::CWebBaseMsg msg;
        msg.strMethod = method;
        msg.strParam = params;
        loader->onRPCCall(&msg);
    }

    QStringList received(const QString &file) const
    {
        QObject *plugin = loader->pluginObject(file);
        return plugin ? plugin->property("received").toStringList() : QStringList();
    }

    PluginFolder folder;
    QWidget view;
    std::unique_ptr<PluginLoader> loader;
};

QStringList methodsOf(const QStringList &received)
{
    QStringList methods;
    for (const QString &entry : received)
        methods << entry.section(QLatin1Char(' '), 0, 0);
    return methods;
}

} // namespace

class tst_PluginLoader : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ConfigInfo::CBaseInfo::instance()->clearAllMenuInfo();
        AuthCenter::instance()->setAccountType(1);
    }

    void platformFileNames()
    {
        QCOMPARE(PluginLoader::platformFileName(QStringLiteral("Alboro.dll")),
                 QStringLiteral("libAlboro.so"));
        QCOMPARE(PluginLoader::platformFileName(QStringLiteral("Fostra.DLL")),
                 QStringLiteral("libFostra.so"));
    }

    // The library loads on the worker, its root object ends on the GUI thread as a child of
    // the loader, and page messages reach it there.
    void goodPluginOnTheGuiThread()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Alboro.dll")));
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        f.loader->loadAppPluginByMenuPath(kVideo);
        QTRY_COMPARE(success.count(), 1);

        QObject *plugin = f.loader->pluginObject(QStringLiteral("Alboro.dll"));
        QVERIFY(plugin);
        QCOMPARE(plugin->thread(), qApp->thread());
        QCOMPARE(plugin->parent(), f.loader.get());
        QCOMPARE(plugin->property("initCount").toInt(), 1);
        QVERIFY(!plugin->property("initOnGuiThread").toBool());
        QVERIFY(plugin->property("rootOnGuiThreadAtInit").toBool());
        QCOMPARE(f.loader->loadStatus(kVideo).size(), 1);
        QVERIFY(f.loader->loadStatus(kVideo).first().loaded);
        QCOMPARE(f.loader->activePluginFiles(), QStringList {"Alboro.dll"});

        f.send(QStringLiteral("Ping"), QStringLiteral(R"({"n":1})"));
        QTRY_COMPARE(f.received(QStringLiteral("Alboro.dll")), QStringList {R"(Ping {"n":1})"});
        QVERIFY(plugin->property("deliveredOnGuiThread").toBool());
    }

    // The skip list wins over a plugin's registration; other methods it did not register for
    // do not reach it either.
    void skipListNeverReachesPlugins()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Alboro.dll")));
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        f.loader->loadAppPluginByMenuPath(kVideo);
        QTRY_COMPARE(success.count(), 1);

        for (const char *method :
             {"CloseVideoShop", "MessageRead", "NewMessage", "FullScreen", "CloseApp", "MinSize",
              "NotifySwitchMenuBtn", "UserInfoModify", "showPublicMsgDialog", "ShowUserGuide",
              "QuitUserGuide", "Unregistered"})
            f.send(QString::fromLatin1(method));
        f.send(QStringLiteral("Ping"));
        QTRY_COMPARE(methodsOf(f.received(QStringLiteral("Alboro.dll"))), QStringList {"Ping"});
    }

    // After the page's login, the message-center, common-export and download plugins are up
    // without a module switch; the intercom plugin only for users with the call-record menu
    // and an account type other than 3.
    void standingPluginsAtLogin_data()
    {
        QTest::addColumn<bool>("callRecords");
        QTest::addColumn<int>("accountType");
        QTest::addColumn<bool>("intercom");

        QTest::newRow("call records, type 1") << true << 1 << true;
        QTest::newRow("call records, type 3") << true << 3 << false;
        QTest::newRow("no call records, type 1") << false << 1 << false;
    }

    void standingPluginsAtLogin()
    {
        QFETCH(bool, callRecords);
        QFETCH(int, accountType);
        QFETCH(bool, intercom);

        Fixture f;
        for (const char *file : {"Brenvik.dll", "Corrin.dll", "Dastra.dll", "Elvane.dll"})
            QVERIFY(f.folder.place(QStringLiteral("Good"), QString::fromLatin1(file)));
        if (callRecords) {
            ConfigInfo::MenuInfo menu;
            menu.strMenuName = QStringLiteral("Call records");
            menu.strMenuPath = QStringLiteral("/calen/#/client/callRecord");
            ConfigInfo::CBaseInfo::instance()->setMenuInfo(menu);
        }
        AuthCenter::instance()->setAccountType(accountType);

        f.send(QStringLiteral("NotifyLoginSucc"));
        QTRY_VERIFY(f.loader->activePluginFiles().contains(QStringLiteral("Elvane.dll")));
        QStringList expected {"Dastra.dll", "Elvane.dll", "Brenvik.dll"};
        if (intercom)
            expected << "Corrin.dll";
        QStringList active = f.loader->activePluginFiles();
        active.sort();
        expected.sort();
        QCOMPARE(active, expected);
        QCOMPARE(f.loader->loadedPluginFiles().contains(QStringLiteral("Corrin.dll")), intercom);

        // Each standing module hears of its own switch, after the login itself.
        QTRY_VERIFY(f.received(QStringLiteral("Dastra.dll"))
                        .contains(R"(NotifySwitchMoudle { "menuPath": "/client/MsgCenter" })"));
        QTRY_VERIFY(
            methodsOf(f.received(QStringLiteral("Elvane.dll"))).contains("NotifySwitchMoudle"));
    }

    // One library serves several modules: loaded and initialised once, uninitialised once,
    // and initialised again after a reset.
    void oneLibraryForManyModules()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Alboro.dll")));
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        f.loader->loadAppPluginByMenuPath(kVideo);
        f.send(QStringLiteral("NotifySwitchMoudle"),
               QStringLiteral(R"({"menuPath":"/device/#/client/cashRegister"})"));
        f.loader->loadAppPluginByMenuPath(kCashRegister);
        QTRY_COMPARE(success.count(), 2);
        QPointer<QObject> plugin = f.loader->pluginObject(QStringLiteral("Alboro.dll"));
        QCOMPARE(plugin->property("initCount").toInt(), 1);
        QCOMPARE(f.loader->loadedPluginFiles(), QStringList {"Alboro.dll"});

        f.loader->resetPlugins();
        QCOMPARE(plugin->property("uninitCount").toInt(), 1);
        QVERIFY(f.loader->loadedPluginFiles().isEmpty());
        QVERIFY(f.loader->activePluginFiles().isEmpty());
        QVERIFY(f.loader->loadStatus(kVideo).isEmpty());

        f.loader->loadAppPluginByMenuPath(kCashRegister);
        QTRY_COMPARE(success.count(), 3);
        QCOMPARE(f.loader->pluginObject(QStringLiteral("Alboro.dll")), plugin.data());
        QCOMPARE(plugin->property("initCount").toInt(), 2);
    }

    // A switch to a module with a query loads and activates by the path before the "?", and
    // the newly active plugin sees the switch.
    void switchWithQuery()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Fostra.dll")));
        f.send(QStringLiteral("NotifySwitchMoudle"),
               QStringLiteral(R"({"menuPath":"/device/#/client/videoWall?layout=4"})"));
        QTRY_COMPARE(f.loader->activePluginFiles(), QStringList {"Fostra.dll"});
        QTRY_COMPARE(methodsOf(f.received(QStringLiteral("Fostra.dll"))),
                     QStringList {"NotifySwitchMoudle"});
        QVERIFY(!f.loader->loadStatus(kVideoWall).isEmpty());
    }

    // A library the loader refuses: the cycle ends as failed, nothing stays registered, and a
    // library refused by its metadata never ran any code.
    void refusedLibraries_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<AppPluginLoadStatus_t::Reason>("reason");
        QTest::addColumn<bool>("codeRan");

        using Reason = AppPluginLoadStatus_t::Reason;
        QTest::newRow("no file") << QString() << Reason::FileMissing << false;
        QTest::newRow("not a plugin") << "NotAPlugin" << Reason::NotAPlugin << false;
        QTest::newRow("another interface") << "WrongInterface" << Reason::WrongInterface << false;
        QTest::newRow("another interface version")
            << "WrongVersion" << Reason::WrongInterfaceVersion << false;
        QTest::newRow("no metadata") << "NoMetadata" << Reason::NoMetadata << false;
        QTest::newRow("initAppPlugin throws") << "Throws" << Reason::InitFailed << true;
    }

    void refusedLibraries()
    {
        QFETCH(QString, variant);
        QFETCH(AppPluginLoadStatus_t::Reason, reason);
        QFETCH(bool, codeRan);

        Fixture f;
        if (!variant.isEmpty())
            QVERIFY(f.folder.place(variant, QStringLiteral("Corrin.dll")));
        QSignalSpy failed(f.loader.get(), &PluginLoader::sgnLoadFailed);
        f.loader->loadAppPluginByMenuPath(kIntercom);
        QTRY_COMPARE(failed.count(), 1);

        const QList<AppPluginLoadStatus_t> statuses = f.loader->loadStatus(kIntercom);
        QCOMPARE(statuses.size(), 1);
        QVERIFY(!statuses.first().loaded);
        QCOMPARE(statuses.first().reason, reason);
        QVERIFY(!statuses.first().errorString.isEmpty());
        QVERIFY(f.loader->loadedPluginFiles().isEmpty());
        QVERIFY(f.loader->activePluginFiles().isEmpty());
        QVERIFY(!f.loader->pluginObject(QStringLiteral("Corrin.dll")));
        if (!variant.isEmpty())
            QCOMPARE(qEnvironmentVariableIsSet(qPrintable("KORVEL_FIXTURE_RAN_" + variant)),
                     codeRan);
    }

    // The loader's own error is what the log gets for a library that is no plugin.
    void notAPluginGivesTheLoaderError()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("NotAPlugin"), QStringLiteral("Corrin.dll")));
        QSignalSpy failed(f.loader.get(), &PluginLoader::sgnLoadFailed);
        f.loader->loadAppPluginByMenuPath(kIntercom);
        QTRY_COMPARE(failed.count(), 1);
        QPluginLoader direct(f.folder.filePath(QStringLiteral("libCorrin.so")));
        direct.metaData();
        QCOMPARE(f.loader->loadStatus(kIntercom).first().errorString, direct.errorString());
    }

    // A module switch keeps a failed load as it is; the next update cycle of the module
    // loads what has been installed since (the toolbar's switch message can come before the
    // module's package is installed).
    void updateCycleRetriesFailedLoads()
    {
        Fixture f;
        QSignalSpy failed(f.loader.get(), &PluginLoader::sgnLoadFailed);
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        f.loader->loadAppPluginByMenuPath(kIntercom);
        QTRY_COMPARE(failed.count(), 1);

        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Corrin.dll")));
        f.send(QStringLiteral("NotifySwitchMoudle"),
               QStringLiteral(R"({"menuPath":"/client/VideoIntercom"})"));
        f.loader->loadAppPluginByMenuPath(QStringLiteral("/nothing/here")); // a marker
        QTRY_COMPARE(success.count(), 1);
        QVERIFY(f.loader->loadedPluginFiles().isEmpty());

        // A switch makes it the current module before its package is in; the plugin loaded
        // by the cycle that follows still joins the active ones.
        f.send(QStringLiteral("NotifySwitchMoudle"),
               QStringLiteral(R"({"menuPath":"/client/VideoIntercom"})"));
        f.loader->loadAppPluginByMenuPath(kIntercom);
        QTRY_COMPARE(success.count(), 2);
        QCOMPARE(f.loader->loadedPluginFiles(), QStringList {"Corrin.dll"});
        QCOMPARE(f.loader->activePluginFiles(), QStringList {"Corrin.dll"});
    }

    // A page's "loadAppPluginsNotify": an id is recorded with the first path it comes with;
    // with the app store out of reach the update fails, whatever is installed still loads,
    // and the cycle ends as failed.
    void loadAppPluginsNotify()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Fostra.dll")));
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Corrin.dll")));
        QSignalSpy loading(f.loader.get(), &PluginLoader::sgnLoadingPlugin);
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        QSignalSpy failed(f.loader.get(), &PluginLoader::sgnLoadFailed);

        // A module without plugin files only records its id.
        f.send(QStringLiteral("loadAppPluginsNotify"),
               QStringLiteral(R"({"veskId":"report","menuPath":"/flow/#/client/report"})"));
        f.loader->loadAppPluginByMenuPath(QStringLiteral("/flow/#/client/report"));
        QTRY_COMPARE(success.count(), 1);
        QCOMPARE(success.first().first().toString(), QStringLiteral("report"));
        QCOMPARE(loading.count(), 0);

        f.send(QStringLiteral("loadAppPluginsNotify"),
               QStringLiteral(R"({"veskId":"wall","menuPath":"/device/#/client/videoWall"})"));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(loading.count(), 1);
        QCOMPARE(loading.first().first().toString(), QStringLiteral("wall"));
        QCOMPARE(failed.first().first().toString(), QStringLiteral("wall"));
        QCOMPARE(f.loader->activePluginFiles(), QStringList {"Fostra.dll"});

        // The same id with another path updates and loads the first path again.
        f.send(QStringLiteral("loadAppPluginsNotify"),
               QStringLiteral(R"({"veskId":"wall","menuPath":"/client/VideoIntercom"})"));
        QTRY_COMPARE(failed.count(), 2);
        QVERIFY(f.loader->loadStatus(kIntercom).isEmpty());
        QCOMPARE(f.loader->loadedPluginFiles(), QStringList {"Fostra.dll"});

        // Parameters that are no JSON object change nothing.
        f.send(QStringLiteral("loadAppPluginsNotify"), QStringLiteral("[1]"));
        f.loader->loadAppPluginByMenuPath(QStringLiteral("/flow/#/client/report"));
        QTRY_COMPARE(success.count(), 2);
        QCOMPARE(loading.count(), 2);
    }

    // A plugin that takes its time to start keeps the worker busy, never the GUI thread.
    void guiThreadNeverWaitsForALoad()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Slow"), QStringLiteral("Alboro.dll")));
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout,
                [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        QElapsedTimer load;
        load.start();
        sinceTick.start();
        ticker.start();
        f.loader->loadAppPluginByMenuPath(kVideo);
        QTRY_COMPARE_WITH_TIMEOUT(success.count(), 1, 10000);
        QVERIFY2(load.elapsed() >= 600, "the slow fixture did not take its time");
        QVERIFY2(longestGap < 200, qPrintable(QString::number(longestGap)));
    }

    // Destroying the loader while its worker still has deliveries to make neither hangs nor
    // delivers to a plugin that is gone.
    void destroyedWhileDelivering()
    {
        Fixture f;
        QVERIFY(f.folder.place(QStringLiteral("Good"), QStringLiteral("Alboro.dll")));
        QSignalSpy success(f.loader.get(), &PluginLoader::sgnLoadSuccess);
        f.loader->loadAppPluginByMenuPath(kVideo);
        QTRY_COMPARE(success.count(), 1);
        for (int i = 0; i < 500; ++i)
            f.send(QStringLiteral("Ping"), QString::number(i));
        QTRY_VERIFY(!f.received(QStringLiteral("Alboro.dll")).isEmpty());
        QPointer<QObject> plugin = f.loader->pluginObject(QStringLiteral("Alboro.dll"));
        f.loader.reset();
        QVERIFY(plugin.isNull());
    }
};

QTEST_MAIN(tst_PluginLoader)
#include "tst_pluginloader.moc"
