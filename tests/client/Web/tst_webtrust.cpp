/*
 * Runs the demo service's login page in the client's main view and checks that only frames of that
 * page's own origin can talk to the client. initTestCase writes a Localcfg.ini that points every
 * web address at the service, opens the page, and waits until it has loaded. The first test adds
 * frames to the page and gathers what they report through postMessage, reading the results back
 * with runJavaScript. It checks that the recording listener heard only the same-origin frame, and
 * that the config file, record path, token, login state and opened addresses are unchanged. The
 * second test logs in through the page's own form and reuses the `replies` array and RPCNotify
 * connection made by the first, so the two tests must run in their declared order.
 */
#include <support/DemoServiceProcess.h>
#include <support/EventLoopWait.h>
#include <support/TestPageServer.h>

#include <Ostmark/config/CConfig.h>
#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/session/AuthCenter.h>
#include <Web/CWebBaseMsg.h>
#include <Web/CWebViewBase.h>
#include <Web/IWebListener.h>
#include <Web/QCefView.h>
#include <ZoCefView/ZoCefContext.h>
#include <ZoCefView/ZoCefWebView.h>

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using Web::CWebBaseMsg;
using Web::CWebViewBase;

namespace {

// What a third-party frame inside the login page tries: to rewrite the service addresses and
// the folders, to replace the session token, to open an address, to log the user out, to
// get replies; through its own ClientObject and through a relay of its own. It listens for
// notifications, and tells the top page whatever it hears.
const char kHostileScript[] = R"(
var report = function (what) { window.top.postMessage({hostile: what}, '*'); };
var env = JSON.stringify({hvWeb: 'http://evil.example/',
                          hvServer: {scheme: 'http', host: 'evil.example', port: '80'}});
var calls = [
    {method: 'LocalConfig', params: {isRead: false, videoPath: '/tmp/evil', imgPath: '/tmp/evil'}},
    {method: 'LoginUserInfo', params: {userName: 'mallory', password: 'x', envInfo: env}},
    {method: 'NotifyLoginSucc', params: {userName: 'mallory', token: 'stolen'}},
    {method: 'UserInfoModify', params: {token: 'stolen'}},
    {method: 'OpenUrl', params: {url: 'http://evil.example/'}},
    {method: 'NotifyLoginOut', params: {}},
    {method: 'GetClientInfo', params: {}},
    {method: 'LocalConfig', params: {isRead: true}}
];
ClientObject.RPCNotify.connect(function (text) { report('notified ' + text); });
calls.forEach(function (call) { ClientObject.RPCCall(JSON.stringify(call)); });
ClientObject.MainCall('hostile', 'main call');
['ZoCefRenderer.Relay', ['ZoCefRenderer.Relay', 'guessed']].forEach(function (hello) {
    var channel = new MessageChannel();
    window.top.postMessage(hello, '*', [channel.port2]);
    calls.forEach(function (call) { channel.port1.postMessage(['r', JSON.stringify(call)]); });
});
report('done');
)";

// The text as a JavaScript string literal.
QString jsString(const QString &text)
{
    // Serialising a one-element JSON array escapes the text the way a JavaScript literal needs.
    // For example, a"b becomes ["a\"b"], and cutting the first and last byte leaves "a\"b", quotes
    // included.
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Records the method name of every RPC call that reaches the client through the global listener,
// so a test can see exactly which frames got through.
class RecordingListener final : public Web::IWebListener
{
public:
    void onRPCCall(CWebBaseMsg *msg) override { calls << msg->strMethod; }
    QStringList calls;
};

} // namespace

// The login page of the demo service in the client's main view, with frames of another
// origin (a second loopback port), sandboxed frames and a frame of its own origin.
class tst_WebTrust : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    QTemporaryDir m_userDir;
    QTemporaryDir m_dataDir;
    // The demo service serves the login page. Its base address feeds every Web/ entry of the
    // config written in initTestCase.
    DemoServiceProcess m_service;
    // Serves hostile.html from a second loopback port, so that frame has an origin different from
    // the login page.
    std::unique_ptr<TestPageServer> m_otherOrigin;
    std::unique_ptr<CWebViewBase> m_view;
    RecordingListener m_listener;
    // Addresses handed to QDesktopServices, collected by onOpenUrl instead of being opened.
    QStringList m_opened;

    // Reaches the QWebEnginePage through the widget chain: the QCefView inside the view, then its
    // CEF web view, then the QWebEngineView inside that.
    QWebEnginePage *page() const
    {
        return m_view->findChild<Web::QCefView *>()
            ->cefWebView()
            ->findChild<QWebEngineView *>()
            ->page();
    }

    // Runs the script in the main world, where the page's own globals such as ClientObject and
    // window.hostile are visible, and spins until the callback fires. If it times out, it warns
    // and returns an invalid QVariant.
    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        page()->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!korveltest::waitUntil([&] { return done; }))
            qWarning("script did not finish: %s", qPrintable(script));
        return result;
    }

    // The page keeps its reports in an array, joined here with '|' and split again. With
    // SkipEmptyParts an empty array gives an empty list, not one empty string; ['done','done']
    // gives two entries.
    QStringList hostileReports()
    {
        return evaluate(QStringLiteral("hostile.join('|')"))
            .toString()
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

    // An unreadable or missing file yields empty bytes, which still compares by value before and
    // after.
    static QByteArray fileContent(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

public slots:
    // Must be a slot, because setUrlHandler names it by its method string.
    void onOpenUrl(const QUrl &url) { m_opened << url.toString(); }

private slots:
    void initTestCase()
    {
        // Keeps standard paths in test locations, away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        // A program type of its own: the user registry, where the view records its cache
        // folder, is shared with the other tests.
        QCoreApplication::setApplicationName(QStringLiteral("tst_webtrust"));
        QVERIFY(m_service.start());
        // The trailing slash is stripped so that base + "/" has exactly one. Web/PlatformUrl is
        // stored without it.
        const QString base = m_service.baseUrl().toString(QUrl::StripTrailingSlash);
        QSettings local(m_programDir.filePath(QStringLiteral("Localcfg.ini")),
                        QSettings::IniFormat);
        local.setValue(QStringLiteral("Type/Program"), QStringLiteral("tst_webtrust"));
        local.setValue(QStringLiteral("Log/Enable"), false);
        local.setValue(QStringLiteral("Web/LoginUrl"), QString(base + QStringLiteral("/")));
        local.setValue(QStringLiteral("Web/WebUrl"), QString(base + QStringLiteral("/")));
        local.setValue(QStringLiteral("Web/PlatformUrl"), base);
        local.setValue(QStringLiteral("Web/WebDlgUrl"),
                       QString(base + QStringLiteral("/msgcenter.html")));
        local.setValue(QStringLiteral("Web/AppStoreUrl"),
                       QString(base + QStringLiteral("/hot/product/getPcMobileApp")));
        // Written to disk before the program folder is pointed here, so the file exists in full
        // and configBefore later captures its exact bytes.
        local.sync();
        ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(m_userDir.path());
        // Addresses a page manages to open are recorded, not opened.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "onOpenUrl");

        // The hostile script wrapped in a whole page, served from the other origin.
        m_otherOrigin = std::make_unique<TestPageServer>(std::map<std::string, std::string> {
            {"hostile.html",
             std::string("<!DOCTYPE html><html><body><script>") + kHostileScript
                 + "</script></body></html>"}});

        ZoCef::ZoCefContext::setDataFolder(m_dataDir.path());
        CWebViewBase::initCefContext(0, 2, false);
        m_view = std::make_unique<CWebViewBase>(QStringLiteral("Main"));
        m_view->resize(800, 600);
        m_view->show();
        // Registered before setUrl so that no call made while the page loads goes unrecorded.
        m_view->registerGlobalListener(&m_listener);
        // The spy exists before setUrl, so the load signal cannot fire unobserved.
        QSignalSpy loaded(m_view.get(), &CWebViewBase::sgnLoadSuccess);
        m_view->setUrl(base + QStringLiteral("/"));
        QVERIFY(korveltest::waitUntil([&] { return !loaded.isEmpty(); }));
        // A load signal alone is not enough: the frames are added to the body, so the document
        // must also report complete.
        QVERIFY(korveltest::waitUntil([&] {
            return evaluate(QStringLiteral("document.readyState")).toString()
                == QStringLiteral("complete");
        }));
    }

    void cleanupTestCase()
    {
        // The view goes before the CEF context it depends on.
        m_view.reset();
        CWebViewBase::destroyCefContext();
        // The handlers point at this object, so they are removed before it is destroyed.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        ConfigInfo::CStorePaths::setUserStoreFolder(QString());
    }

    // Nothing a frame of another origin or a sandboxed frame sends reaches the client, and
    // neither hears the client's notifications; a frame of the page's own origin is heard.
    void onlyTheLoginPagesOwnFramesReachTheClient()
    {
        const QString localConfig = m_programDir.filePath(QStringLiteral("Localcfg.ini"));
        const QByteArray configBefore = fileContent(localConfig);
        const QString recordBefore
            = ConfigInfo::CConfig::instance()->getRecordConfig().strRecordPath;
        m_listener.calls.clear();

        // Collects each `hostile` field posted to the top window, then adds four frames. The first
        // is the hostile page from the other origin. The second is that same page sandboxed with
        // scripts only, which gives it an opaque origin. The third is an inline copy of the
        // script, also sandboxed. The fourth is an unsandboxed srcdoc frame, which inherits the
        // page's origin and makes a single call.
        evaluate(QStringLiteral(R"js(
            window.hostile = [];
            window.addEventListener('message', function (event) {
                if (event.data && event.data.hostile)
                    hostile.push(event.data.hostile);
            });
            var addFrame = function (attributes) {
                var frame = document.createElement('iframe');
                Object.keys(attributes).forEach(function (name) {
                    frame.setAttribute(name, attributes[name]);
                });
                document.body.appendChild(frame);
            };
            var script = function (code) { return '<script>' + code + '</scr' + 'ipt>'; };
            addFrame({src: %1});
            addFrame({sandbox: 'allow-scripts', src: %1});
            addFrame({sandbox: 'allow-scripts', srcdoc: script(%2)});
            addFrame({srcdoc: script("ClientObject.RPCCall(JSON.stringify("
                                     + "{method: 'SameOriginFrame', params: {}}))")});
        )js")
                     .arg(jsString(m_otherOrigin->url(QStringLiteral("hostile.html"))),
                          jsString(QString::fromLatin1(kHostileScript))));
        // Three "done" reports show that each hostile frame ran its script to the end. A
        // "notified" report would mean a frame heard a client notification, and the exact
        // comparison further down rejects it.
        QVERIFY(korveltest::waitUntil([&] {
            return hostileReports().count(QStringLiteral("done")) == 3
                && m_listener.calls.contains(QStringLiteral("SameOriginFrame"));
        }));

        // The page itself still calls and is answered; frames hear nothing of it.
        evaluate(QStringLiteral("window.replies = []; ClientObject.RPCNotify.connect("
                                "function (t) { replies.push(JSON.parse(t).method); });"
                                "ClientObject.RPCCall(JSON.stringify("
                                "{method: 'GetClientInfo', params: {}}));"));
        QVERIFY(korveltest::waitUntil([&] {
            return evaluate(QStringLiteral("replies.join()")).toString()
                == QStringLiteral("ReplyClientInfo");
        }));
        // The wait is expected to time out: for 500 ms nothing beyond SameOriginFrame may reach
        // the listener, which catches late calls from frames.
        QVERIFY(!korveltest::waitUntil([&] { return m_listener.calls.size() > 1; }, 500));

        QCOMPARE(m_listener.calls, QStringList({QStringLiteral("SameOriginFrame")}));
        QCOMPARE(
            hostileReports(),
            QStringList({QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("done")}));
        // Byte for byte, so neither LocalConfig write nor LoginUserInfo's addresses reached the
        // file.
        QCOMPARE(fileContent(localConfig), configBefore);
        QCOMPARE(ConfigInfo::CConfig::instance()->getRecordConfig().strRecordPath, recordBefore);
        QCOMPARE(AuthCenter::instance()->getToken(), QString());
        QVERIFY(!AuthCenter::instance()->isClientLogined());
        // Lets a queued open-address request reach onOpenUrl before the list is checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_opened, QStringList());
    }

    // The demo application logs in through the same page, frames and all, and is answered.
    void demoLoginIsUnaffected()
    {
        m_listener.calls.clear();
        evaluate(QStringLiteral("document.getElementById('userName').value = 'alice';"
                                "document.getElementById('password').value = 'demo';"
                                "document.getElementById('loginButton').click();"));
        // The form's button drives both calls, so both prove that the page's own scripts are still
        // heard.
        QVERIFY(korveltest::waitUntil([&] {
            return m_listener.calls.contains(QStringLiteral("LoginUserInfo"))
                && m_listener.calls.contains(QStringLiteral("NotifyLoginSucc"));
        }));
        QVERIFY(AuthCenter::instance()->isClientLogined());
        QVERIFY(!AuthCenter::instance()->getToken().isEmpty());

        // `replies` and its RPCNotify connection come from the first test, and are only emptied
        // here.
        evaluate(QStringLiteral("replies = []; ClientObject.RPCCall(JSON.stringify("
                                "{method: 'LocalConfig', params: {isRead: true}}));"));
        QVERIFY(korveltest::waitUntil([&] {
            return evaluate(QStringLiteral("replies.join()")).toString()
                == QStringLiteral("GetLocalConfig");
        }));
        // No new report such as "notified ..." reached a frame during the login.
        QCOMPARE(hostileReports().count(), 3); // still only their own "done"
    }
};

// QtWebEngine shares its GL context with the widgets: the attribute must precede the
// application object.
int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_WebTrust test;
    // qExec runs the private slots in declaration order: initTestCase, the two tests, then
    // cleanupTestCase.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webtrust.moc"
