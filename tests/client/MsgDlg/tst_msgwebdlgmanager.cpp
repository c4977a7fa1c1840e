#include "../Web/RecordingBusHost.h"
#include <support/TestPageServer.h>

#include <MsgDlg/CMsgWebDlgManager.h>
#include <MsgDlg/QLocalWeb.h>
#include <Ostmark/config/CStorePaths.h>
#include <Pilcrow/CBrowser.h>
#include <Pilcrow/QWebDlg.h>
#include <Web/WebNotifyBuilder.h>
#include <ZoCefView/ZoCefContext.h>
#include <lumo/DPrintLog.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// A message centre that keeps what the client tells it and sends what the test asks for.
const char kMsgCenterPage[] = R"(<!DOCTYPE html><html><body><script>
var notified = [];
ClientObject.RPCNotify.connect(function (text) { notified.push(text); });
</script></body></html>)";

} // namespace

// The manager with the component library's real dialog in Chromium, its page on a loopback
// server, and a recording "Main" view on the notify bus.
class tst_MsgWebDlgManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    std::unique_ptr<TestPageServer> m_server;
    std::unique_ptr<QWebDlg> m_dlg;
    std::unique_ptr<CMsgWebDlgManager> m_manager;
    std::unique_ptr<RecordingBusHost> m_main;
    QString m_logFile;

    QWebEnginePage *page() const
    {
        return m_dlg->getWebView()->webView()->findChild<QWebEngineView *>()->page();
    }

    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        page()->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("script did not finish: %s", qPrintable(script));
        return result;
    }

    QList<QJsonObject> notified()
    {
        QList<QJsonObject> texts;
        const QStringList all = evaluate(QStringLiteral("notified")).toStringList();
        for (const QString &text : all)
            texts << QJsonDocument::fromJson(text.toUtf8()).object();
        return texts;
    }

    // The page calls the client with text, as the message centre's script does.
    void pageCall(const QString &text)
    {
        evaluate(
            QStringLiteral("ClientObject.RPCCall(%1)")
                .arg(QString::fromUtf8(
                         QJsonDocument(QJsonObject {{"t", text}}).toJson(QJsonDocument::Compact))
                     + QStringLiteral(".t")));
    }

    QByteArray log()
    {
        lumo::DPrintLog::instance()->Flush();
        QFile file(m_logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("KorvelArden"));
        char *argv[] = {const_cast<char *>("tst_msgwebdlgmanager"), nullptr};
        QVERIFY(ZoCef::ZoCefContext::createInstance(1, argv));
        m_server = std::make_unique<TestPageServer>(
            std::map<std::string, std::string> {{"msgcenter.html", kMsgCenterPage}});
        ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(m_programDir.filePath(QStringLiteral("user")));
        QSettings local(m_programDir.filePath(QStringLiteral("Localcfg.ini")),
                        QSettings::IniFormat);
        local.setValue(QStringLiteral("Web/WebDlgUrl"),
                       m_server->url(QStringLiteral("msgcenter.html")));
        local.sync();
        m_logFile = m_programDir.filePath(QStringLiteral("log/run"));
        QVERIFY(lumo::DPrintLog::instance()->SetFile(m_logFile.toLocal8Bit().constData()));

        m_main = std::make_unique<RecordingBusHost>();
        m_dlg = std::make_unique<QWebDlg>();
        m_manager = std::make_unique<CMsgWebDlgManager>();
        QSignalSpy loaded(m_dlg->getWebView(), &CBrowser::sgnLoadFinished);
        m_manager->setWebDlg(m_dlg.get());
        QVERIFY(m_dlg->isHidden());
        QVERIFY(loaded.wait(15000));
    }

    void cleanupTestCase()
    {
        m_manager.reset();
        m_dlg.reset();
        m_main.reset();
        ZoCef::ZoCefContext::destroyInstance();
        m_server.reset();
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        ConfigInfo::CStorePaths::setUserStoreFolder(QString());
    }

    void cleanup()
    {
        m_dlg->hide();
        m_main->clear();
        evaluate(QStringLiteral("notified.length = 0"));
    }

    // Every opening shows the dialog where asked, on top and without its title bar, and
    // sends its page "ToRoute" with the manager's own ids, whatever the main page receives.
    void openingsRouteThePage()
    {
        Web::notifyExitApp(); // a notification of the shared counter in between
        const QPoint at(120, 80);
        m_manager->showMsgDlg(at);
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(m_dlg->size(), QSize(382, 512));
        QCOMPARE(m_dlg->minimumSize(), m_dlg->maximumSize());
        QVERIFY(m_dlg->getHideTitleBar() != 0);
        QVERIFY(m_dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(m_dlg->pos(), at);
        m_manager->hideMsgDlg();
        m_manager->showMsgDlg(at);

        QTRY_COMPARE(notified().size(), 2);
        const QList<QJsonObject> texts = notified();
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(texts.at(i).value("method").toString(), QStringLiteral("ToRoute"));
            QCOMPARE(texts.at(i).value("id").toInt(), i + 1);
            QCOMPARE(texts.at(i).value("result").toBool(), true);
            QCOMPARE(texts.at(i).value("async").toBool(), false);
            QCOMPARE(texts.at(i).value("params").toObject().value("route").toString(),
                     QStringLiteral("/alarm/#/client/msgCenter/msgList"));
        }
    }

    void logoutIsToldWithoutParams()
    {
        m_manager->replyLoginOut();
        QTRY_COMPARE(notified().size(), 1);
        const QJsonObject text = notified().first();
        QCOMPARE(text.value("method").toString(), QStringLiteral("ReplyLoginOutSuccess"));
        QVERIFY(!text.contains("params"));
        QVERIFY(text.value("id").toInt() > 0);
    }

    // Calls without the full envelope are refused with their log line, and nothing happens.
    void malformedCallsRefused_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("logged");
        QTest::newRow("not JSON") << "{\"method\":" << QByteArray("Json error[");
        QTest::newRow("not an object") << "[1,2]" << QByteArray("Json format error[[1,2]]");
        const QString withoutId = R"({"method":"MessageToClient","async":false,)"
                                  R"("params":{"type":3,"id":"m1"}})";
        QTest::newRow("without id")
            << withoutId << QByteArray("Json context error[") + withoutId.toUtf8();
        const QString withoutAsync = R"({"method":"MessageToClient","id":4,)"
                                     R"("params":{"type":3,"id":"m1"}})";
        QTest::newRow("without async")
            << withoutAsync << QByteArray("Json context error[") + withoutAsync.toUtf8();
        const QString withoutParams = R"({"method":"MessageToClient","id":4,"async":false})";
        QTest::newRow("without params")
            << withoutParams << QByteArray("Json context error[") + withoutParams.toUtf8();
        const QString withoutMethod = R"({"id":4,"async":false,"params":{"type":3,"id":"m1"}})";
        QTest::newRow("without method")
            << withoutMethod << QByteArray("Json context error[") + withoutMethod.toUtf8();
        QTest::newRow("repeated key")
            << R"({"method":"MessageToClient","method":"x","id":4,"async":false,"params":{}})"
            << QByteArray("Json error[repeated key]");
        QTest::newRow("too long")
            << QString(R"({"method":"MessageToClient","id":4,"async":false,"params":{"id":"%1"}})")
                   .arg(QString(CMsgWebDlgManager::kMaxCallChars, QLatin1Char('x')))
            << QByteArray("Json error[call of ");
    }

    void malformedCallsRefused()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, logged);
        m_manager->showMsgDlg(QPoint(100, 100));
        QSignalSpy sent(m_manager.get(), &CMsgWebDlgManager::alarmMsgSendToWeb);
        QSignalSpy hidden(m_manager.get(), &CMsgWebDlgManager::sgnMsgDlgHide);
        QSignalSpy requests(m_dlg.get(), &QWebDlg::sgnGetRequest);
        pageCall(call);
        QTRY_VERIFY_WITH_TIMEOUT(requests.count() > 0, 10000);
        QTRY_VERIFY2(log().contains(logged), logged.constData());
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(sent.count(), 0);
        QCOMPARE(hidden.count(), 0);
        QCOMPARE(m_main->count(), 0);
    }

    // An opened message closes the dialog and goes to the main page; the message mark goes.
    void openedMessageGoesToTheMainPage()
    {
        m_manager->showMsgDlg(QPoint(100, 100));
        QSignalSpy sent(m_manager.get(), &CMsgWebDlgManager::alarmMsgSendToWeb);
        QSignalSpy hidden(m_manager.get(), &CMsgWebDlgManager::sgnMsgDlgHide);
        pageCall(R"({"method":"MessageToClient","id":7,"async":false,)"
                 R"("params":{"type":3,"id":"m1"}})");
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() > 0, 10000);
        QCOMPARE(sent.first().at(0).toBool(), false);
        QVERIFY(m_dlg->isHidden());
        QCOMPARE(hidden.count(), 0);
        QTRY_COMPARE(m_main->count(), 1);
        const QJsonObject notification = m_main->notifications().first();
        QCOMPARE(notification.value("method").toString(), QStringLiteral("SendMessageToWeb"));
        QCOMPARE(notification.value("params").toObject(), QJsonObject({{"type", 3}, {"id", "m1"}}));
    }

    void otherMethodsIgnored()
    {
        m_manager->showMsgDlg(QPoint(100, 100));
        QSignalSpy requests(m_dlg.get(), &QWebDlg::sgnGetRequest);
        QSignalSpy sent(m_manager.get(), &CMsgWebDlgManager::alarmMsgSendToWeb);
        pageCall(R"({"method":"CloseDialog","id":8,"async":false,"params":{}})");
        QTRY_VERIFY_WITH_TIMEOUT(requests.count() > 0, 10000);
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(sent.count(), 0);
        QCOMPARE(m_main->count(), 0);
    }

    void hidingSaysSoOnce()
    {
        QSignalSpy hidden(m_manager.get(), &CMsgWebDlgManager::sgnMsgDlgHide);
        m_manager->hideMsgDlg(); // hidden already
        QCOMPARE(hidden.count(), 0);
        m_manager->showMsgDlg(QPoint(100, 100));
        m_manager->hideMsgDlg();
        m_manager->hideMsgDlg();
        QCOMPARE(hidden.count(), 1);
        QVERIFY(m_dlg->isHidden());
    }

    // Without a dialog the manager does nothing at all.
    void withoutDialog()
    {
        CMsgWebDlgManager manager;
        QSignalSpy hidden(&manager, &CMsgWebDlgManager::sgnMsgDlgHide);
        QSignalSpy sent(&manager, &CMsgWebDlgManager::alarmMsgSendToWeb);
        manager.showMsgDlg(QPoint(1, 1));
        manager.hideMsgDlg();
        manager.replyLoginOut();
        manager.onRPCCall(nullptr,
                          QStringLiteral(R"({"method":"MessageToClient","id":1,)"
                                         R"("async":false,"params":{"type":1,"id":"x"}})"));
        QCOMPARE(hidden.count(), 0);
        QCOMPARE(sent.count(), 0);
        QCOMPARE(m_main->count(), 0);
    }

    // The local page view shows the statement file of the current folder, or says that it
    // is missing.
    void localWebShowsTheStatement_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("present") << true;
        QTest::newRow("missing") << false;
    }

    void localWebShowsTheStatement()
    {
        QFETCH(bool, present);
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        if (present) {
            QFile statement(folder.filePath(QLatin1String(QLocalWeb::kStatementFile)));
            QVERIFY(statement.open(QIODevice::WriteOnly));
            statement.write("Qt 5 is used under the LGPL.\n");
        }
        QLocalWeb view;
        QDir::setCurrent(previous);
        QCOMPARE(view.objectName(), QStringLiteral("QLocalWeb"));
        QCOMPARE(view.size(), QSize(742, 511));
        QVERIFY(view.findChild<QLayout *>(QStringLiteral("baseLayout")));
        QSignalSpy loaded(view.browser(), &CBrowser::sgnLoadFinished);
        view.show();
        QVERIFY(loaded.wait(15000));
        QWebEnginePage *shown = view.browser()->webView()->findChild<QWebEngineView *>()->page();
        QString text;
        shown->toPlainText([&](const QString &plain) { text = plain; });
        QTRY_VERIFY(!text.isEmpty());
        if (present) {
            QCOMPARE(text.trimmed(), QStringLiteral("Qt 5 is used under the LGPL."));
        } else {
            QVERIFY2(text.contains(QStringLiteral("The open-source statement is missing")),
                     qPrintable(text));
            QVERIFY(text.contains(QLatin1String(QLocalWeb::kStatementFile)));
        }
    }
};

QTEST_MAIN(tst_MsgWebDlgManager)
#include "tst_msgwebdlgmanager.moc"
