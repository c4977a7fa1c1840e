#include "GuiThreadShell.h"

#include <support/EventLoopWait.h>

#include <ZoCefView/ZoCefPageScripts.h>
#include <lumo/DProbe.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace benchweb {

const char kViewPage[] = R"(<!DOCTYPE html><html><body><script>
var call = JSON.stringify({method: 'GetClientInfo', params: {}});
var onReply = null;
ClientObject.RPCNotify.connect(function (text) { if (onReply) onReply(text); });
var clock = function () { return performance.timeOrigin + performance.now(); };
var runs = 0;
var finish = function (state) { window.state = state; document.title = state + ' ' + ++runs; };
var sender = function (fromFrame) {
    return fromFrame ? function () { frames[0].send(call); }
                     : function () { ClientObject.RPCCall(call); };
};
window.state = '';
window.sent = [];
window.received = [];
window.elapsed = 0;
window.roundTrips = function (count, fromFrame) {
    var send = sender(fromFrame);
    sent = []; received = [];
    var wrong = false;
    onReply = function (text) {
        received.push(clock());
        if (text.indexOf('"ReplyClientInfo"') < 0) wrong = true;
        if (received.length < count) { sent.push(clock()); send(); }
        else finish(wrong ? 'wrong reply' : 'rt');
    };
    sent.push(clock());
    send();
};
window.burst = function (count, fromFrame) {
    var send = sender(fromFrame);
    var got = 0, inOrder = true, lastId = null, started = performance.now();
    onReply = function (text) {
        var id = JSON.parse(text).id;
        if (lastId !== null && id !== lastId + 1) inOrder = false;
        lastId = id;
        if (++got === count) { elapsed = performance.now() - started; finish('done ' + inOrder); }
    };
    for (var i = 0; i < count; ++i) send();
};
window.numbered = function (count) {
    var got = 0, inOrder = true, started = performance.now();
    onReply = function (text) {
        if (JSON.parse(text).n !== got) inOrder = false;
        if (++got === count) { elapsed = performance.now() - started; finish('done ' + inOrder); }
    };
    for (var i = 0; i < count; ++i)
        ClientObject.RPCCall(JSON.stringify({method: 'Echo', params: {n: i}}));
};
// The smallest step of the page clock, in milliseconds.
window.clockStep = function () {
    var step = Infinity;
    for (var i = 0; i < 20000; ++i) {
        var a = performance.now(), b = performance.now();
        while (b === a) b = performance.now();
        if (b - a < step) step = b - a;
    }
    return step;
};
</script>
<iframe srcdoc="<script>window.send = function (text) { ClientObject.RPCCall(text); };</script>">
</iframe></body></html>)";

namespace {

// The shell's page side: ClientObject in the main world hands each call to the isolated
// world as a DOM event; the global RPCNotify calls the connected callbacks.
const char kShellMainWorld[] = R"(
var ClientObject = (function () {
    var callbacks = [];
    window.RPCNotify = function (text) {
        for (var i = 0; i < callbacks.length; ++i) callbacks[i](text);
    };
    return {
        RPCCall: function (text) {
            document.dispatchEvent(new CustomEvent('shell.call', {detail: String(text)}));
            return 0;
        },
        RPCNotify: { connect: function (callback) { callbacks.push(callback); } }
    };
})();
)";

// In the isolated world, after qwebchannel.js: each call is written to the channel object's
// property (a one-way message, where a method call would be answered).
const char kShellIsolatedWorld[] = R"(
(function () {
    var shell = null, pending = [];
    new QWebChannel(qt.webChannelTransport, function (channel) {
        shell = channel.objects.shell;
        pending.forEach(function (text) { shell.rpcCall = text; });
        pending = null;
    });
    document.addEventListener('shell.call', function (event) {
        if (shell) shell.rpcCall = event.detail; else pending.push(event.detail);
    });
})();
)";

QWebEngineScript pageScript(const QString &source, quint32 world)
{
    QWebEngineScript script;
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    return script;
}

} // namespace

QString clientInfoReply(int id)
{
    const QJsonObject params {
        {QStringLiteral("macAddr"), QStringLiteral("52:54:00:12:34:56")},
        {QStringLiteral("sysBit"), 64},
        {QStringLiteral("sysVersion"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
        {QStringLiteral("version"), QStringLiteral("V1.000.0000001.3.R")}};
    const QJsonObject object {{QStringLiteral("async"), false},
                              {QStringLiteral("id"), id},
                              {QStringLiteral("method"), QStringLiteral("ReplyClientInfo")},
                              {QStringLiteral("params"), params},
                              {QStringLiteral("result"), true}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool isClientInfoCall(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().value(QLatin1String("method")).toString()
        == QLatin1String("GetClientInfo");
}

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    korveltest::waitUntil([&] { return done; });
    return result;
}

QString run(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    bool finished = false;
    const QMetaObject::Connection connection
        = QObject::connect(page, &QWebEnginePage::titleChanged, [&finished] { finished = true; });
    page->runJavaScript(script, QWebEngineScript::MainWorld);
    korveltest::waitUntil([&] { return finished; }, timeoutMs);
    QObject::disconnect(connection);
    return evaluate(page, QStringLiteral("state")).toString();
}

std::vector<double> numbers(QWebEnginePage *page, const char *array)
{
    std::vector<double> values;
    const QString text
        = evaluate(page, QStringLiteral("JSON.stringify(%1)").arg(QLatin1String(array))).toString();
    const QJsonArray json = QJsonDocument::fromJson(text.toUtf8()).array();
    values.reserve(size_t(json.size()));
    for (const QJsonValue &value : json)
        values.push_back(value.toDouble());
    return values;
}

ShellObject::ShellObject(QWebEnginePage *page)
    : m_page(page)
{ }

void ShellObject::call(const QString &text)
{
    lumo::DProbe::hit(lumo::DProbe::CallReceived);
    if (!isClientInfoCall(text))
        return;
    const QString reply = clientInfoReply(++m_id);
    lumo::DProbe::hit(lumo::DProbe::NotifyBuilt);
    m_page->runJavaScript(
        QStringLiteral("RPCNotify(%1)").arg(ZoCef::ZoCefPageScripts::stringLiteral(reply)),
        QWebEngineScript::MainWorld);
    lumo::DProbe::hit(lumo::DProbe::NotifySentToPage);
}

GuiThreadShell::GuiThreadShell(const QUrl &baseUrl)
    : m_shell(m_view.page())
{
    QWebEnginePage *page = m_view.page();
    m_channel.registerObject(QStringLiteral("shell"), &m_shell);
    page->setWebChannel(&m_channel, QWebEngineScript::ApplicationWorld);
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    page->scripts().insert(
        pageScript(QString::fromLatin1(kShellMainWorld), QWebEngineScript::MainWorld));
    page->scripts().insert(pageScript(QString::fromUtf8(channelScript.readAll())
                                          + QString::fromLatin1(kShellIsolatedWorld),
                                      QWebEngineScript::ApplicationWorld));
    m_view.setHtml(QString::fromLatin1(kViewPage), baseUrl);
}

} // namespace benchweb
