/*
 * Checks the page-side script text of ZoCefPageScripts by running it in a bare QJSEngine instead
 * of a browser, and checks ZoCefWebView::originOf against a table of addresses. String literals
 * are evaluated and must give back their text exactly. The guarded call texts run against a fake
 * location.origin, so a call happens only when that origin is in the list. The bridge source from
 * mainWorldSource runs over prepareWindow's fake window, so page calls show up as recorded events.
 * Each slot builds its own engine, so no script state carries over between tests.
 */
#include <ZoCefView/ZoCefPageScripts.h>
#include <ZoCefView/ZoCefWebView.h>

#include <render/ZoCefScripts.h>

#include <QJSEngine>
#include <QtTest>

using ZoCef::ZoCefPageScripts;

// The page-side script logic, run in a plain JavaScript engine with a minimal document.
class tst_ZoCefPageScripts : public QObject
{
    Q_OBJECT

    // A global with what the bridge script uses of a browser window; dispatched events are
    // recorded as "type:detail" in window.events.
    static void prepareWindow(QJSEngine &engine)
    {
        // Making the global object the window lets bridge code that reads window members see these
        // globals. setTimeout only queues its function in timers and never runs it, so a test can
        // count deferred work and run it by hand.
        engine.evaluate(QStringLiteral(R"(
            var window = this;
            var events = [];
            var timers = [];
            function setTimeout(f) { timers.push(f); }
            function CustomEvent(type, init) { this.type = type; this.detail = init.detail; }
            var document = { dispatchEvent: function (e) { events.push(e.type + ':' + e.detail); } };
        )"));
    }

    // Errors are logged, not failed on, and the error value is still returned, so a broken script
    // shows up later as a wrong comparison.
    static QJSValue run(QJSEngine &engine, const QString &script)
    {
        const QJSValue value = engine.evaluate(script);
        if (value.isError())
            qWarning("script error: %s", qPrintable(value.toString()));
        return value;
    }

private slots:
    void stringLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("plain text");
        QTest::newRow("quotes and backslashes") << QStringLiteral("\" ' \\ \\\" \\\\u0041 ${a}");
        QTest::newRow("controls") << QStringLiteral("\n\r\t\b\f\v\x01\x1f\x7f");
        // Line and paragraph separators, which older JavaScript grammars reject raw inside a
        // string literal.
        QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("x");
        QTest::newRow("non-BMP pair") << QString::fromUtf8("\xF0\x9F\x98\x80");
        // A surrogate without its partner must come back as the same code unit; the comparison
        // below is exact, so a replacement character would fail.
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + QStringLiteral("x");
        QTest::newRow("lone low surrogate") << QStringLiteral("x") + QString(QChar(0xde00));
        QTest::newRow("swapped pair") << QString(QChar(0xde00)) + QString(QChar(0xd83d));
        // Text that would end a script element if the literal were embedded in HTML.
        QTest::newRow("script tag") << QStringLiteral("</script><!--");
    }

    // The literal, evaluated as script, gives back exactly the text.
    void stringLiteral()
    {
        QFETCH(QString, text);
        QJSEngine engine;
        // The literal is the whole program, so its value is the last expression; any extra token
        // or a parse error fails isString or the comparison.
        const QJSValue value = engine.evaluate(ZoCefPageScripts::stringLiteral(text));
        QVERIFY2(value.isString(), qPrintable(value.toString()));
        QCOMPARE(value.toString(), text);
    }

    // The origins that a view trusts are compared with the browser's serialisation.
    void originOf_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("origin");
        const auto row = [](const char *name, const char *address, const char *origin) {
            QTest::newRow(name) << QString::fromUtf8(address) << QString::fromUtf8(origin);
        };
        row("service", "http://127.0.0.1:18080/", "http://127.0.0.1:18080");
        row("path and query", "http://127.0.0.1:18080/msgcenter.html?a=1#x",
            "http://127.0.0.1:18080");
        row("case", "HTTPS://Service.Example.COM/Login", "https://service.example.com");
        // Default ports are dropped by scheme: 80 for http and 443 for https, while http on 443
        // keeps its port.
        row("default http port", "http://example.com:80/", "http://example.com");
        row("default https port", "https://example.com:443", "https://example.com");
        row("other port", "https://example.com:8443/", "https://example.com:8443");
        row("http on 443", "http://example.com:443/", "http://example.com:443");
        row("IPv6", "http://[::1]:8080/", "http://[::1]:8080");
        // A non-ASCII host given as UTF-8 bytes is expected in its punycode form.
        row("international name",
            "http://b\xc3\xbc"
            "cher.example/",
            "http://xn--bcher-kva.example");
        row("user info dropped", "https://user:pw@example.com/", "https://example.com");
        // Addresses without a network host give an empty origin, as does the empty address.
        row("file", "file:///srv/page.html", "");
        row("data", "data:text/html,<p>x</p>", "");
        row("javascript", "javascript:alert(1)", "");
        row("no host", "http:///path", "");
        row("empty", "", "");
    }

    void originOf()
    {
        QFETCH(QString, address);
        QFETCH(QString, origin);
        QCOMPARE(ZoCef::ZoCefWebView::originOf(QUrl(address)), origin);
    }

    // A notification reaches page script only while the frame shows a trusted origin.
    void notificationsNeedATrustedOrigin()
    {
        QJSEngine engine;
        run(engine,
            QStringLiteral("var location = { origin: 'http://c.example' }; var got = [];"
                           "function RPCNotify(t) { got.push(t); }"
                           "function mainNotify(m, p) { got.push(m + ':' + p); }"));
        // The second entry has a non-default port, so a match must include the port.
        const QStringList origins {QStringLiteral("http://a.example"),
                                   QStringLiteral("http://b.example:81")};
        // Quotes and a fragment that would change the guard's condition if it were inserted
        // unquoted; it must arrive as one plain argument.
        const QString text = QStringLiteral("\"quoted\" ') || true; (");
        const auto notify = [&] {
            run(engine,
                ZoCefPageScripts::guardedCallText(origins, QStringLiteral("RPCNotify"), {text}));
            run(engine,
                ZoCefPageScripts::guardedCallText(origins, QStringLiteral("mainNotify"),
                                                  {QStringLiteral("m"), text}));
            run(engine,
                ZoCefPageScripts::guardedEachText(origins, QStringLiteral("RPCNotify"),
                                                  {QStringLiteral("first"), text}));
        };
        notify();
        // An empty origin list matches no origin, so these calls must do nothing either.
        run(engine, ZoCefPageScripts::guardedCallText({}, QStringLiteral("RPCNotify"), {text}));
        run(engine, ZoCefPageScripts::guardedEachText({}, QStringLiteral("RPCNotify"), {text}));
        // Five guarded scripts have run so far, and none of them may have reached a page function.
        QCOMPARE(run(engine, QStringLiteral("got.length")).toInt(), 0);
        // Now the origin equals the second listed entry, port included.
        run(engine, QStringLiteral("location.origin = 'http://b.example:81';"));
        notify();
        // The call form gives one call per function, so mainNotify receives "m" and text joined as
        // "m:" plus text. The each form calls RPCNotify once per element, in order: "first", then
        // text.
        QCOMPARE(run(engine, QStringLiteral("got")).toVariant().toStringList(),
                 QStringList({text, QStringLiteral("m:") + text, QStringLiteral("first"), text}));
    }

    // Texts delivered together reach the page one by one, in order; one that makes the
    // page's function throw does not keep the others from it, and its error is raised on
    // its own afterwards.
    void textsDeliveredTogether()
    {
        QJSEngine engine;
        // The window is needed because the each form hands a thrown error to setTimeout, which is
        // recorded in timers.
        prepareWindow(engine);
        run(engine,
            QStringLiteral("var location = { origin: 'http://a.example' }; var got = [];"
                           "function RPCNotify(t) { if (t === 'bad') throw new Error(t);"
                           " got.push(t); }"));
        // "bad" makes RPCNotify throw, and the third text would push 'x' if its quotes were not
        // escaped.
        run(engine,
            ZoCefPageScripts::guardedEachText(
                {QStringLiteral("http://a.example")}, QStringLiteral("RPCNotify"),
                {QStringLiteral("1"), QStringLiteral("bad"), QStringLiteral("'); got.push('x"),
                 QStringLiteral("3")}));
        QCOMPARE(run(engine, QStringLiteral("got")).toVariant().toStringList(),
                 QStringList({QStringLiteral("1"), QStringLiteral("'); got.push('x"),
                              QStringLiteral("3")}));
        // Exactly one deferred task: the error from "bad". Running it rethrows with the message
        // "bad".
        QCOMPARE(run(engine, QStringLiteral("timers.length")).toInt(), 1);
        QCOMPARE(
            run(engine, QStringLiteral("try { timers[0](); 'no error' } catch (e) { e.message }"))
                .toString(),
            QStringLiteral("bad"));
    }

    // One-string RPCCall and two-argument MainCall return 0 and dispatch an event. Any other
    // argument count returns undefined and dispatches nothing.
    void callsBecomeEvents()
    {
        QJSEngine engine;
        prepareWindow(engine);
        run(engine,
            ZoCefPageScripts::mainWorldSource(
                QString::fromUtf8(ZoCefRender::ZoCefScripts::source("v8/ClientObject"))));
        QCOMPARE(run(engine, QStringLiteral(R"([
            ClientObject.RPCCall('{"a":1}'), ClientObject.RPCCall(), ClientObject.RPCCall(1, 2),
            ClientObject.MainCall('m', 'p'), ClientObject.MainCall('m')
        ].map(String).join())"))
                     .toString(),
                 QStringLiteral("0,undefined,undefined,0,undefined"));
        // MainCall's two arguments travel as a JSON array in the event detail, while RPCCall's
        // string is sent as it is.
        QCOMPARE(
            run(engine, QStringLiteral("events.join('|')")).toString(),
            QStringLiteral(R"(ZoCefRenderer.RPCCall:{"a":1}|ZoCefRenderer.MainCall:["m","p"])"));
    }

    void notifyCallbacks()
    {
        QJSEngine engine;
        prepareWindow(engine);
        run(engine,
            ZoCefPageScripts::mainWorldSource(
                QString::fromUtf8(ZoCefRender::ZoCefScripts::source("v8/ClientObject"))));
        // An object the page assigns later keeps its own members, gains the bridge's and
        // keeps the connections made before.
        const QString log = run(engine, QStringLiteral(R"(
            var log = [];
            function once(t) { log.push('once ' + t); ClientObject.RPCNotify.disconnect(once); }
            function failing(t) { log.push('failing ' + t); throw new Error('page fault'); }
            function twice(t) { log.push('twice ' + t); }
            ClientObject.RPCNotify.connect(once);
            ClientObject.RPCNotify.connect(failing);
            ClientObject = { mine: 42 };
            ClientObject.RPCNotify.connect(twice);
            ClientObject.RPCNotify.connect(twice);
            RPCNotify('1');
            ClientObject.RPCNotify.disconnect(twice);
            RPCNotify('2');
            [ClientObject.mine, typeof ClientObject.RPCCall, log.join(), timers.length].join(';')
        )"))
                                .toString();
        // Trace for '1': once runs and disconnects itself, failing throws (deferred), and twice
        // runs twice. Disconnecting twice removes only one of its connections, so '2' gives
        // failing 2 and one twice 2. Each throw from failing queues one timer, so there are 2.
        QCOMPARE(log,
                 QStringLiteral("42;function;once 1,failing 1,twice 1,twice 1,failing 2,"
                                "twice 2;2"));
    }
};

// No widgets are used, only QJSEngine, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(tst_ZoCefPageScripts)
#include "tst_zocefpagescripts.moc"
