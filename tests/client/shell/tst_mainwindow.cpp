#include <shell/CLoginSession.h>
#include <shell/TarnRetailClient.h>
#include <support/DemoServiceProcess.h>
#include <support/EventLoopWait.h>

#include <MsgDlg/CMsgWebDlgManager.h>
#include <Ostmark/config/CConfig.h>
#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/network/Network.h>
#include <Ostmark/network/NetworkListener.h>
#include <Ostmark/session/AuthCenter.h>
#include <Pilcrow/CBrowser.h>
#include <Pilcrow/QWebDlg.h>
#include <TopToolBar/QTopToolBar.h>
#include <Web/CWebViewBase.h>
#include <ZoGui/ZoDialog.h>
#include <ZoGui/ZoLineEdit.h>
#include <dialogs/QAboutGuide.h>
#include <dialogs/QLocalConfigWidget.h>

#include <QtTest>
#include <QtWebEngineWidgets>

#include <csignal>
#include <functional>

namespace {

class IgnoringListener final : public Common::NetworkListener
{
public:
    void onNetworkData(const QByteArray &, const QString &) override { }
    void onNetworkFinished(const QString &) override { }
    void onNetworkError(Common::NetworkError, const QString &, const QString &) override { }
};

// Answers the next information box of the client with OK or Cancel.
void answerNextBox(bool ok)
{
    QTimer::singleShot(50, [ok] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        auto *button = box->findChild<QPushButton *>(ok ? QStringLiteral("btnOK")
                                                        : QStringLiteral("btnCancel"));
        QVERIFY(button);
        button->click();
    });
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    QTemporaryDir m_userDir;
    DemoServiceProcess m_service;
    std::unique_ptr<TarnRetailClient> m_window;

    QWebEnginePage *page() const
    {
        return m_window->mainWebView()->findChild<QWebEngineView *>()->page();
    }
    // The message centre's page, in the dialog's current library widget.
    QWebEnginePage *dialogPage() const
    {
        return m_window->msgWebDlg()
            ->getWebView()
            ->webView()
            ->findChild<QWebEngineView *>()
            ->page();
    }

    QVariant evaluate(const QString &script) { return evaluateIn(page(), script); }
    QVariant evaluateIn(QWebEnginePage *target, const QString &script)
    {
        QVariant result;
        bool done = false;
        target->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!korveltest::waitUntil([&] { return done; }))
            qWarning("script did not finish: %s", qPrintable(script));
        return result;
    }

    void pageCall(const QString &method, const QString &params = QStringLiteral("{}"))
    {
        evaluate(QStringLiteral("ClientObject.RPCCall(JSON.stringify({method: '%1', params: %2}))")
                     .arg(method, params));
    }

    // Methods of every notification the page received since the last clearSeen().
    QStringList seen() { return evaluate(QStringLiteral("seen.join(',')")).toString().split(','); }
    void clearSeen() { evaluate(QStringLiteral("seen.length = 0; received.length = 0")); }
    // The last notification of this method the page received since the last clearSeen().
    QJsonObject lastReceived(const QString &method)
    {
        const QString text = evaluate(QStringLiteral("JSON.stringify(received.filter(function (o) {"
                                                     " return o.method === '%1'; }).pop() || {})")
                                          .arg(method))
                                 .toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    bool waitSeen(const QString &method)
    {
        return korveltest::waitUntil([&] { return seen().contains(method); });
    }

    void login(bool infoFirst)
    {
        const QString info = QStringLiteral("{userName: 'bob', password: 'demo', envInfo: ''}");
        const QString succ = QStringLiteral("{userName: 'bob', token: 'not-a-service-token'}");
        if (infoFirst) {
            pageCall(QStringLiteral("LoginUserInfo"), info);
            pageCall(QStringLiteral("NotifyLoginSucc"), succ);
        } else {
            pageCall(QStringLiteral("NotifyLoginSucc"), succ);
            pageCall(QStringLiteral("LoginUserInfo"), info);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        const QString base = m_service.baseUrl().toString(QUrl::StripTrailingSlash);
        QSettings local(m_programDir.filePath(QStringLiteral("Localcfg.ini")),
                        QSettings::IniFormat);
        local.setValue(QStringLiteral("Type/Program"), QStringLiteral("KorvelArden"));
        local.setValue(QStringLiteral("Type/Language"), QStringLiteral("en"));
        local.setValue(QStringLiteral("Log/Enable"), false);
        local.setValue(QStringLiteral("Web/LoginUrl"), QString(base + QStringLiteral("/")));
        local.setValue(QStringLiteral("Web/VersionUrl"),
                       QString(base + QStringLiteral("/client/version")));
        local.setValue(QStringLiteral("Web/PlatformUrl"), base);
        local.setValue(QStringLiteral("Web/WebDlgUrl"),
                       QString(base + QStringLiteral("/msgcenter.html")));
        // The page asks for plugin packages at login; this service has none to offer.
        local.setValue(QStringLiteral("Web/AppStoreUrl"),
                       QString(base + QStringLiteral("/hot/product/getPcMobileApp")));
        local.sync();
        ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(m_userDir.path());
        QStandardPaths::setTestModeEnabled(true);
        QDir::setCurrent(m_programDir.path());

        m_window = std::make_unique<TarnRetailClient>();
        m_window->show();
        // Every notification the page gets is kept, in order, by method.
        QVERIFY(korveltest::waitUntil([&] {
            return evaluate(QStringLiteral("typeof ClientObject !== 'undefined' "
                                           "&& document.readyState === 'complete'"))
                .toBool();
        }));
        evaluate(
            QStringLiteral("window.seen = []; window.received = [];"
                           "ClientObject.RPCNotify.connect(function (t) {"
                           " var o = JSON.parse(t); seen.push(o.method); received.push(o); });"));
    }

    void windowSizes_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::newRow("1440x900") << QSize(1440, 900) << QSize(1440, 900);
        QTest::newRow("1366x768") << QSize(1366, 768) << QSize(900, 600);
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1440, 900);
        QTest::newRow("1280x800") << QSize(1280, 800) << QSize(1280, 800);
    }

    void windowSizes()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QCOMPARE(TarnRetailClient::initialSize(screen), window);
    }

    void windowOnThisScreen()
    {
        const QSize expected
            = TarnRetailClient::initialSize(QGuiApplication::primaryScreen()->geometry().size());
        QCOMPARE(m_window->size(), expected);
        QCOMPARE(m_window->minimumSize(), expected);
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!m_window->mask().isEmpty());
    }

    // Through the demo's own login form: the page sends both login messages itself.
    void loginThroughThePage()
    {
        QVERIFY(!m_window->msgWebDlgManager());
        QSignalSpy completed(m_window->loginSession(), &CLoginSession::sgnLoginCompleted);
        evaluate(QStringLiteral("document.getElementById('userName').value = 'alice';"
                                "document.getElementById('password').value = 'demo';"
                                "document.getElementById('loginButton').click();"));
        QVERIFY(korveltest::waitUntil([&] { return completed.count() == 1; }));
        QVERIFY(AuthCenter::instance()->isClientLogined());
        // The message centre's dialog comes with the first login, hidden.
        QVERIFY(m_window->msgWebDlgManager());
        QWebDlg *dialog = m_window->msgWebDlg();
        QVERIFY(dialog && dialog->isHidden());
        QCOMPARE(dialog->parentWidget(), m_window.get());
        pageCall(QStringLiteral("NotifyLoginOut"));
        QVERIFY(korveltest::waitUntil([] { return !AuthCenter::instance()->isClientLogined(); }));
        QCOMPARE(completed.count(), 1);
    }

    void loginNeedsBothMessagesInEitherOrder()
    {
        QSignalSpy completed(m_window->loginSession(), &CLoginSession::sgnLoginCompleted);
        login(true);
        QVERIFY(korveltest::waitUntil([&] { return completed.count() == 1; }));
        pageCall(QStringLiteral("NotifyLoginOut"));
        // One of the two, repeated, completes nothing; the other one does.
        pageCall(QStringLiteral("NotifyLoginSucc"), QStringLiteral("{userName: 'bob'}"));
        pageCall(QStringLiteral("NotifyLoginSucc"), QStringLiteral("{userName: 'bob'}"));
        clearSeen();
        pageCall(QStringLiteral("GetClientInfo")); // a marker behind the calls above
        QVERIFY(waitSeen(QStringLiteral("ReplyClientInfo")));
        QCOMPARE(completed.count(), 1);
        pageCall(QStringLiteral("LoginUserInfo"), QStringLiteral("{userName: 'bob'}"));
        QVERIFY(korveltest::waitUntil([&] { return completed.count() == 2; }));
        // Still the one message centre of the first login.
        QCOMPARE(m_window->findChildren<QWebDlg *>().size(), 1);
    }

    void everyUnauthorizedRequestTellsThePage()
    {
        IgnoringListener listener;
        Common::Network request(QStringLiteral("sessionCheck"));
        request.registerObject(&listener);
        request.setTimeoutTime(10000);
        request.setRequestUrl(m_service.url(QStringLiteral("/session/check")).toString());
        clearSeen();
        request.getRequest();
        QVERIFY(waitSeen(QStringLiteral("Notify401")));
        request.getRequest();
        QVERIFY(
            korveltest::waitUntil([&] { return seen().count(QStringLiteral("Notify401")) == 2; }));
        request.deregisterObject(&listener);
    }

    void noticeWithMaskThenTheGuide()
    {
        clearSeen();
        pageCall(QStringLiteral("showPublicMsgDialog"),
                 QStringLiteral("{title: 'Maintenance', content: 'From 23:00 to 23:30.'}"));
        QWidget *dialog = nullptr;
        QVERIFY(korveltest::waitUntil([&] {
            dialog = m_window->findChild<QWidget *>(QStringLiteral("QPublicMsgDlg"));
            return dialog && dialog->isVisible();
        }));
        auto *mask = m_window->findChild<QWidget *>(QStringLiteral("QMaskWidget"));
        QVERIFY(mask && mask->isVisible());
        QCOMPARE(mask->size(), m_window->size());
        // On screen the page shows dimmed through the mask, never as solid black (what a
        // translucent window shows on X11 without a compositing manager).
        const QPoint corner = mask->mapToGlobal(QPoint(40, mask->height() - 40));
        QColor shown;
        QVERIFY2(korveltest::waitUntil([&] {
                     shown = mask->screen()
                                 ->grabWindow(0, corner.x(), corner.y(), 1, 1)
                                 .toImage()
                                 .pixelColor(0, 0);
                     return shown.lightness() > 40;
                 }),
                 qPrintable(shown.name()));
        QVERIFY2(shown.lightness() < 200, qPrintable(shown.name()));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("titleLab"))->text(),
                 QStringLiteral("Maintenance"));
        QCOMPARE(dialog->findChild<QTextBrowser *>(QStringLiteral("contentBrowser"))->toPlainText(),
                 QStringLiteral("From 23:00 to 23:30."));

        // The guide waits for the notice.
        pageCall(QStringLiteral("ShowUserGuide"));
        pageCall(QStringLiteral("GetClientInfo"));
        QVERIFY(waitSeen(QStringLiteral("ReplyClientInfo")));
        QVERIFY(!seen().contains(QStringLiteral("ResponseShowUserGuide")));

        dialog->findChild<QPushButton *>(QStringLiteral("finishBtn"))->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!mask->isVisible());
        QVERIFY(waitSeen(QStringLiteral("ResponseShowUserGuide")));
        QAboutGuide *guide = m_window->aboutGuide();
        QVERIFY(guide && guide->isVisible());
        // Named by its heading in window lists and screen readers, not by its form.
        QCOMPARE(guide->windowTitle(),
                 guide->findChild<QLabel *>(QStringLiteral("GuideText1"))->text());
        QWidget *guideMask
            = m_window->topToolBar()->findChild<QWidget *>(QStringLiteral("guideMask"));
        QVERIFY(guideMask && guideMask->isVisible());
        const auto guidePlace
            = [this] { return m_window->mapToGlobal(QPoint(m_window->width() - 480, 11)); };
        QTRY_COMPARE(guide->pos(), guidePlace());
        // Cut to its painted shape on X11: the card is in, the empty corner is not.
        const QWidget *card = guide->findChild<QWidget *>(QStringLiteral("widgetText"));
        QVERIFY(guide->mask().contains(card->mapTo(guide, card->rect().center())));
        QVERIFY(!guide->mask().contains(QPoint(2, 2)));

        // It keeps its place at the top right corner when the window grows and shrinks.
        const QSize size = m_window->size();
        m_window->resize(size + QSize(120, 40));
        QTRY_COMPARE(m_window->width(), size.width() + 120);
        QTRY_COMPARE(guide->pos(), guidePlace());
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        QTRY_COMPARE(guide->pos(), guidePlace());

        pageCall(QStringLiteral("QuitUserGuide"));
        QTRY_VERIFY(!guide->isVisible());
        QVERIFY(!guideMask->isVisible());
    }

    // The guide's buttons answer the page with the window's own ids: on the home page
    // "continue" goes on (the toolbar stays dimmed for the page's next steps) and "skip" ends
    // it; elsewhere the single button ends it.
    void guideButtons_data()
    {
        QTest::addColumn<QString>("menuPath");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("result");
        const QString home = QStringLiteral("/client/firstPagePc");
        const QString alarm = QStringLiteral("/alarm/#/client/infoCenter");
        QTest::newRow("home, continue") << home << "btn_continue" << 0 << true;
        QTest::newRow("home, skip") << home << "btn_skip" << 0 << false;
        QTest::newRow("module, I know") << alarm << "btn_continue" << 1 << false;
    }

    void guideButtons()
    {
        QFETCH(QString, menuPath);
        QFETCH(QString, button);
        QFETCH(int, step);
        QFETCH(bool, result);
        pageCall(QStringLiteral("NotifySwitchMoudle"),
                 QStringLiteral("{menuPath: '%1'}").arg(menuPath));
        QTRY_COMPARE(m_window->topToolBar()->currentMenuPath(), menuPath);
        clearSeen();
        const QAboutGuide *previous = m_window->aboutGuide();
        pageCall(QStringLiteral("ShowUserGuide"));
        QTRY_VERIFY(m_window->aboutGuide() != previous && m_window->aboutGuide()->isVisible());
        QAboutGuide *guide = m_window->aboutGuide();
        QCOMPARE(guide->guideStep(), step);
        QWidget *guideMask
            = m_window->topToolBar()->findChild<QWidget *>(QStringLiteral("guideMask"));
        QVERIFY(guideMask->isVisible());

        guide->findChild<QPushButton *>(button)->click();
        QVERIFY(waitSeen(QStringLiteral("UserGuideResult")));
        const QJsonObject answer = lastReceived(QStringLiteral("UserGuideResult"));
        QCOMPARE(answer.value(QStringLiteral("params")).toObject(),
                 QJsonObject({{"name", "about"}, {"result", result}}));
        QCOMPARE(answer.value(QStringLiteral("id")).toInt(),
                 lastReceived(QStringLiteral("ResponseShowUserGuide")).value("id").toInt() + 1);
        QVERIFY(!guide->isVisible());
        if (result) {
            QVERIFY(guideMask->isVisible());
            pageCall(QStringLiteral("QuitUserGuide"));
        }
        QTRY_VERIFY(!guideMask->isVisible());
    }

    // The message centre with the demo's pages: the message button opens and closes it, the
    // page is routed at every opening, an opened message reaches the main page and clears
    // the mark, a logout is told, and a dead render process is replaced.
    void messageCentre()
    {
        QWebDlg *dialog = m_window->msgWebDlg();
        QVERIFY(dialog);
        QVERIFY(korveltest::waitUntil([&] {
            return evaluateIn(dialogPage(),
                              QStringLiteral("typeof ClientObject !== 'undefined' "
                                             "&& document.readyState === 'complete'"))
                .toBool();
        }));
        const QString hook = QStringLiteral(
            "window.got = []; ClientObject.RPCNotify.connect(function (t) { got.push(t); });");
        evaluateIn(dialogPage(), hook);
        const auto got = [&] {
            QList<QJsonObject> texts;
            for (const QString &text :
                 evaluateIn(dialogPage(), QStringLiteral("got")).toStringList())
                texts << QJsonDocument::fromJson(text.toUtf8()).object();
            return texts;
        };
        QTopToolBar *bar = m_window->topToolBar();
        QWidget *msgBtn = bar->findChild<QWidget *>(QStringLiteral("msgBtn"));
        QVERIFY(msgBtn->isVisible());
        const auto newMessage = [&] { return msgBtn->property("newMessage").toBool(); };

        pageCall(QStringLiteral("NewMessage"));
        QTRY_VERIFY(newMessage());
        QTest::mousePress(msgBtn, Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->pos(), bar->mapToGlobal(QPoint(bar->width() - 390, 44)));
        QTRY_COMPARE(got().size(), 1);
        QCOMPARE(got().at(0).value("method").toString(), QStringLiteral("ToRoute"));
        QTRY_COMPARE(evaluateIn(dialogPage(),
                                QStringLiteral("document.getElementById('route')"
                                               ".textContent"))
                         .toString(),
                     QStringLiteral("/alarm/#/client/msgCenter/msgList"));
        // A press on the toolbar closes it; the mark goes with it.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 5));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 5));
        QVERIFY(dialog->isHidden());
        QVERIFY(!newMessage());

        // The button opens it again, with the next id, and closes it.
        QTest::mousePress(msgBtn, Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        QTRY_COMPARE(got().size(), 2);
        QCOMPARE(got().at(1).value("method").toString(), QStringLiteral("ToRoute"));
        QCOMPARE(got().at(1).value("id").toInt(), got().at(0).value("id").toInt() + 1);
        QTest::mousePress(msgBtn, Qt::LeftButton);
        QVERIFY(dialog->isHidden());

        // A message opened in the dialog goes to the main page and clears the mark.
        pageCall(QStringLiteral("NewMessage"));
        QTRY_VERIFY(newMessage());
        QTest::mousePress(msgBtn, Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        QSignalSpy hidden(m_window->msgWebDlgManager(), &CMsgWebDlgManager::sgnMsgDlgHide);
        clearSeen();
        evaluateIn(dialogPage(),
                   QStringLiteral("document.querySelector('[data-id=m1003]').click()"));
        QVERIFY(waitSeen(QStringLiteral("SendMessageToWeb")));
        QCOMPARE(lastReceived(QStringLiteral("SendMessageToWeb")).value("params").toObject(),
                 QJsonObject({{"type", 3}, {"id", "m1003"}}));
        QVERIFY(dialog->isHidden());
        QVERIFY(!newMessage());
        QCOMPARE(hidden.count(), 0);

        // The dialog's page hears of the logout.
        pageCall(QStringLiteral("NotifyLoginOut"));
        QTRY_VERIFY(!got().isEmpty()
                    && got().last().value("method").toString()
                        == QStringLiteral("ReplyLoginOutSuccess"));
        QVERIFY(!got().last().contains(QStringLiteral("params")));
        QCOMPARE(
            evaluateIn(dialogPage(), QStringLiteral("document.getElementById('loggedOut').hidden"))
                .toBool(),
            false);

        // A render process death of the dialog's page: the page comes back and is routed at
        // the next opening; the main page lives on.
        login(false);
        QVERIFY(korveltest::waitUntil([] { return AuthCenter::instance()->isClientLogined(); }));
        QTRY_VERIFY(msgBtn->isVisible());
        CBrowser *browser = dialog->getWebView();
        QSignalSpy terminated(browser, &CBrowser::sgnWebTerminated);
        QTRY_VERIFY(browser->webView()->renderProcessPid() > 0);
        QVERIFY(browser->webView()->renderProcessPid()
                != m_window->mainWebView()->findChild<ZoCef::ZoCefWebView *>()->renderProcessPid());
        QCOMPARE(::kill(pid_t(browser->webView()->renderProcessPid()), SIGKILL), 0);
        QVERIFY(terminated.wait(15000));
        QVERIFY(korveltest::waitUntil([&] {
            return evaluateIn(dialogPage(),
                              QStringLiteral("typeof ClientObject !== 'undefined' "
                                             "&& document.readyState === 'complete'"))
                .toBool();
        }));
        QTest::mousePress(msgBtn, Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        QTRY_COMPARE(evaluateIn(dialogPage(),
                                QStringLiteral("document.getElementById('route')"
                                               ".textContent"))
                         .toString(),
                     QStringLiteral("/alarm/#/client/msgCenter/msgList"));
        QTest::mousePress(msgBtn, Qt::LeftButton);
        QVERIFY(dialog->isHidden());
        pageCall(QStringLiteral("GetClientInfo"));
        QVERIFY(waitSeen(QStringLiteral("ReplyClientInfo")));
    }

    // Shown from the button the dialog is a popup: the mouse leaving it, the focus leaving it
    // or another window becoming active close it. A click on the button that took the focus
    // keeps it closed. (The focus moving into its own page keeps it open; the window system
    // here has no window manager to move the focus reliably, so that is left to the eye.)
    void messageCentreClosesLikeAPopup_data()
    {
        QTest::addColumn<int>("event");
        QTest::newRow("mouse leaves") << int(QEvent::Leave);
        QTest::newRow("focus elsewhere") << int(QEvent::FocusOut);
        QTest::newRow("window deactivated") << int(QEvent::WindowDeactivate);
    }

    void messageCentreClosesLikeAPopup()
    {
        QFETCH(int, event);
        QWebDlg *dialog = m_window->msgWebDlg();
        QWidget *msgBtn = m_window->topToolBar()->findChild<QWidget *>(QStringLiteral("msgBtn"));
        m_window->msgWebDlgManager()->showMsgDlg(QPoint(100, 100));
        QTRY_VERIFY(dialog->isVisible());
        QSignalSpy hidden(m_window->msgWebDlgManager(), &CMsgWebDlgManager::sgnMsgDlgHide);
        QEvent happened(static_cast<QEvent::Type>(event));
        QApplication::sendEvent(dialog, &happened);
        QVERIFY(dialog->isHidden());
        QCOMPARE(hidden.count(), 1);
        if (event != QEvent::Leave) {
            QTest::mousePress(msgBtn, Qt::LeftButton);
            QVERIFY(dialog->isHidden());
        }
    }

    // What the page saves shows in the settings dialog of the user menu, and what the dialog
    // saves is what the page reads.
    void settingsBetweenPageAndDialog()
    {
        const QString pictures = m_userDir.filePath(QStringLiteral("pictures"));
        const QString records = m_userDir.filePath(QStringLiteral("records"));
        pageCall(QStringLiteral("LocalConfig"),
                 QStringLiteral("{isRead: false, isOnIvs: true, talkType: 1, imgPath: '%1',"
                                " videoPath: '%2'}")
                     .arg(pictures, records));
        QTRY_COMPARE(ConfigInfo::CConfig::instance()->getTalkType(), 1);

        QTopToolBar *bar = m_window->topToolBar();
        bar->personMenu()->actions().at(0)->trigger();
        ZoGUI::ZoDialog *dialog = bar->localConfigDialog();
        QVERIFY(dialog && dialog->isVisible());
        auto *form = dialog->findChild<QLocalConfigWidget *>();
        auto *ivs = form->findChild<QCheckBox *>(QStringLiteral("chkIntelligentScreen"));
        QVERIFY(ivs->isChecked());
        QVERIFY(form->findChild<QRadioButton *>(QStringLiteral("radioChannelTalk"))->isChecked());
        QCOMPARE(form->findChild<ZoGUI::ZoLineEdit *>(QStringLiteral("editPicPath"))->text(),
                 pictures);

        ivs->click();
        form->findChild<QRadioButton *>(QStringLiteral("radioDeviceTalk"))->click();
        form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QVERIFY(!dialog->isVisible());
        clearSeen();
        pageCall(QStringLiteral("LocalConfig"), QStringLiteral("{isRead: true}"));
        QVERIFY(waitSeen(QStringLiteral("GetLocalConfig")));
        const QJsonObject read
            = lastReceived(QStringLiteral("GetLocalConfig")).value("params").toObject();
        QCOMPARE(read.value("isOnIvs").toBool(), false);
        QCOMPARE(read.value("talkType").toInt(), 0);
        QCOMPARE(read.value("imgPath").toString(), pictures);
        QCOMPARE(read.value("videoPath").toString(), records);
    }

    void closingWhileLoggedInAsksFirst()
    {
        login(false);
        QVERIFY(korveltest::waitUntil([] { return AuthCenter::instance()->isClientLogined(); }));
        answerNextBox(false);
        m_window->onClose();
        QVERIFY(m_window->isVisible());
        answerNextBox(false);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
    }

    // Last: the client asks the application to exit.
    void exitSayesGoodbyeThenQuitsWithZero()
    {
        clearSeen();
        QElapsedTimer clock;
        clock.start();
        answerNextBox(true);
        QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
        QEventLoop loop; // ends with the application's exit code
        const int code = loop.exec();
        QCOMPARE(code, 0);
        QVERIFY(clock.elapsed() >= TarnRetailClient::ExitDelayMs);
        QVERIFY(!m_window->isVisible());
        QVERIFY(seen().contains(QStringLiteral("ExitApp")));
        QCOMPARE(evaluate(QStringLiteral("document.getElementById('exitOverlay').hidden")).toBool(),
                 false);
    }

    void cleanupTestCase() { m_window.reset(); }
};

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_MainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
