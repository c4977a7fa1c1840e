#include <support/TestPageServer.h>

#include <Ostmark/config/CStorePaths.h>
#include <Pilcrow/CBrowser.h>
#include <Pilcrow/QWebDlg.h>
#include <ZoCefView/ZoCefContext.h>
#include <ZoCefView/ZoCefWebView.h>

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {

// Keeps every notification and answers each with a call that names it.
const char kDialogPage[] = R"(<!DOCTYPE html><html><body><a id="next" href="second.html">next</a>
<script>var notified = [];
ClientObject.RPCNotify.connect(function (text) {
    notified.push(text);
    ClientObject.RPCCall('got ' + text);
});
ClientObject.RPCCall('first page up');</script></body></html>)";

const char kSecondPage[] = R"(<!DOCTYPE html><html><body><script>
ClientObject.RPCNotify.connect(function (text) { ClientObject.RPCCall('second got ' + text); });
ClientObject.RPCCall('second page up');</script></body></html>)";

} // namespace

// The component library's dialog and browser in Chromium, with pages of loopback servers.
class tst_Pilcrow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    std::unique_ptr<TestPageServer> m_server;
    std::unique_ptr<TestPageServer> m_otherOrigin;

    static QWebEnginePage *pageOf(CBrowser *browser)
    {
        return browser->webView()->findChild<QWebEngineView *>()->page();
    }

    static QVariant evaluate(CBrowser *browser, const QString &script)
    {
        QVariant result;
        bool done = false;
        pageOf(browser)->runJavaScript(script, QWebEngineScript::MainWorld,
                                       [&](const QVariant &value) {
                                           result = value;
                                           done = true;
                                       });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("script did not finish: %s", qPrintable(script));
        return result;
    }

    void writeLocalConfig(const QString &webDlgUrl, const QString &trustedOrigins = QString())
    {
        QSettings local(m_programDir.filePath(QStringLiteral("Localcfg.ini")),
                        QSettings::IniFormat);
        local.setValue(QStringLiteral("Web/WebDlgUrl"), webDlgUrl);
        local.setValue(QStringLiteral("Web/TrustedOrigins"), trustedOrigins);
        local.sync();
    }

    // The text of the next call of the dialog's page, with the browser it came from.
    static QString nextRequest(QSignalSpy &requests, CBrowser **from = nullptr)
    {
        if (requests.isEmpty() && !requests.wait(15000))
            return QStringLiteral("<no call>");
        const QList<QVariant> request = requests.takeFirst();
        if (from)
            *from = request.at(0).value<CBrowser *>();
        return request.at(1).toString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("KorvelArden"));
        char *argv[] = {const_cast<char *>("tst_pilcrow"), nullptr};
        QVERIFY(ZoCef::ZoCefContext::createInstance(1, argv));
        const std::map<std::string, std::string> pages {{"dialog.html", kDialogPage},
                                                        {"second.html", kSecondPage}};
        m_server = std::make_unique<TestPageServer>(pages);
        m_otherOrigin = std::make_unique<TestPageServer>(pages);
        ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(m_programDir.filePath(QStringLiteral("user")));
    }

    void cleanupTestCase()
    {
        ZoCef::ZoCefContext::destroyInstance();
        m_server.reset();
        m_otherOrigin.reset();
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        ConfigInfo::CStorePaths::setUserStoreFolder(QString());
    }

    // The dialog shows its configured address; the page's calls come out with the dialog's
    // browser, and texts for the page reach it.
    void dialogCarriesCallsBothWays()
    {
        writeLocalConfig(m_server->url(QStringLiteral("dialog.html")));
        QWebDlg dlg;
        QSignalSpy requests(&dlg, &QWebDlg::sgnGetRequest);
        dlg.show();
        CBrowser *from = nullptr;
        QCOMPARE(nextRequest(requests, &from), QStringLiteral("first page up"));
        QCOMPARE(from, dlg.getWebView());
        QCOMPARE(dlg.getWebView()->GetUrl(), m_server->url(QStringLiteral("dialog.html")));

        dlg.responsetToWeb(QStringLiteral(R"({"method":"ToRoute","id":1})"));
        QCOMPARE(nextRequest(requests), QStringLiteral(R"(got {"method":"ToRoute","id":1})"));
        // The browser travels in queued connections too.
        QVERIFY(QMetaType::type("CBrowser*") != QMetaType::UnknownType);
    }

    // Only the origin of the configured address, and those listed as trusted, may call.
    void onlyTrustedOriginsCall_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("another origin") << false;
        QTest::newRow("another origin, listed as trusted") << true;
    }

    void onlyTrustedOriginsCall()
    {
        QFETCH(bool, listed);
        const QString other = ZoCef::ZoCefWebView::originOf(
            QUrl(m_otherOrigin->url(QStringLiteral("dialog.html"))));
        writeLocalConfig(m_server->url(QStringLiteral("dialog.html")), listed ? other : QString());
        QWebDlg dlg;
        QSignalSpy requests(&dlg, &QWebDlg::sgnGetRequest);
        QSignalSpy loaded(dlg.getWebView(), &CBrowser::sgnLoadFinished);
        QCOMPARE(nextRequest(requests), QStringLiteral("first page up"));

        dlg.getWebView()->SetUrl(m_otherOrigin->url(QStringLiteral("second.html")));
        QVERIFY(loaded.wait(15000));
        if (listed)
            QCOMPARE(nextRequest(requests), QStringLiteral("second page up"));
        else
            QVERIFY(!requests.wait(500));
    }

    void titleBarHides()
    {
        writeLocalConfig(m_server->url(QStringLiteral("dialog.html")));
        QWebDlg dlg;
        dlg.show();
        auto *titleBar = dlg.findChild<QWidget *>(QStringLiteral("titleBar"));
        QVERIFY(titleBar);
        QCOMPARE(dlg.getHideTitleBar(), 0);
        QVERIFY(titleBar->isVisible());
        dlg.hideTitleBar(true);
        QVERIFY(dlg.getHideTitleBar() != 0);
        QVERIFY(!titleBar->isVisible());
        dlg.hideTitleBar(false);
        QCOMPARE(dlg.getHideTitleBar(), 0);
        QVERIFY(titleBar->isVisible());
    }

    // A dead render process: a new library widget takes over and shows the page the user had
    // moved on to, which can call again.
    void renderProcessDeathBringsThePageBack()
    {
        writeLocalConfig(m_server->url(QStringLiteral("dialog.html")));
        QWebDlg dlg;
        dlg.show();
        QSignalSpy requests(&dlg, &QWebDlg::sgnGetRequest);
        CBrowser *browser = dlg.getWebView();
        QCOMPARE(nextRequest(requests), QStringLiteral("first page up"));
        evaluate(browser, QStringLiteral("document.getElementById('next').click()"));
        QCOMPARE(nextRequest(requests), QStringLiteral("second page up"));

        QSignalSpy terminated(browser, &CBrowser::sgnWebTerminated);
        ZoCef::ZoCefWebView *old = browser->webView();
        QTRY_VERIFY(old->renderProcessPid() > 0);
        QCOMPARE(::kill(pid_t(old->renderProcessPid()), SIGKILL), 0);
        QVERIFY(terminated.wait(15000));
        QVERIFY(browser->webView() != old);
        QVERIFY(browser->webView()->isVisible());
        QCOMPARE(browser->webView()->geometry(), browser->rect());
        QCOMPARE(nextRequest(requests), QStringLiteral("second page up"));
        dlg.responsetToWeb(QStringLiteral("after the crash"));
        QCOMPARE(nextRequest(requests), QStringLiteral("second got after the crash"));
    }

    // A page whose render process keeps dying is not loaded again and again: the browser
    // says so, and its link tries again.
    void crashLoopShowsItsOwnPage()
    {
        CBrowser browser;
        browser.SetTrustedOrigins([this] {
            return QStringList {ZoCef::ZoCefWebView::originOf(QUrl(m_server->url(QString())))};
        });
        browser.resize(400, 300);
        browser.show();
        QSignalSpy calls(&browser, &CBrowser::sgnRPCCall);
        QSignalSpy terminated(&browser, &CBrowser::sgnWebTerminated);
        browser.SetUrl(m_server->url(QStringLiteral("dialog.html")));
        for (int death = 1; death <= CBrowser::kCrashLoopCount; ++death) {
            QVERIFY2(calls.wait(15000), "the page did not call");
            calls.clear();
            QTRY_VERIFY(browser.webView()->renderProcessPid() > 0);
            QCOMPARE(::kill(pid_t(browser.webView()->renderProcessPid()), SIGKILL), 0);
            QTRY_COMPARE_WITH_TIMEOUT(terminated.count(), death, 15000);
        }
        QVERIFY(!calls.wait(500));
        QTRY_VERIFY(evaluate(&browser, QStringLiteral("document.title")).toString()
                    == QStringLiteral("This page keeps stopping"));
        QCOMPARE(
            evaluate(&browser, QStringLiteral("document.getElementById('retry').href")).toString(),
            m_server->url(QStringLiteral("dialog.html")));
        evaluate(&browser, QStringLiteral("document.getElementById('retry').click()"));
        QVERIFY(calls.wait(15000));
        QCOMPARE(calls.first().at(0).toString(), QStringLiteral("first page up"));
    }

    // The focus inside the page counts as the browser's.
    void focusInsideThePage()
    {
        CBrowser browser;
        browser.resize(400, 300);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QVERIFY(!browser.hasFocusInside());
        QWidget *inner = browser.webView()->findChild<QWebEngineView *>()->focusProxy();
        (inner ? inner : browser.webView()->findChild<QWebEngineView *>())->setFocus();
        browser.activateWindow();
        QTRY_VERIFY(browser.hasFocusInside());
    }
};

QTEST_MAIN(tst_Pilcrow)
#include "tst_pilcrow.moc"
