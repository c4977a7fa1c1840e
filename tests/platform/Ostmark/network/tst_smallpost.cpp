#include <support/HttpTestServer.h>
#include <support/NetworkRecorder.h>

#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/network/Network.h>
#include <Ostmark/network/SmallPostReply.h>

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using Common::Network;
using Common::SmallPostReply;

namespace {

// One request as a scripted server received it.
struct Received
{
    QByteArray request; // header fields and body
    QByteArray firstRead; // what the first read of the request brought
    int connection = 0;
};

// A raw HTTP server on loopback in the test's thread: it reads each request whole (by its
// Content-Length), records it, and writes the next scripted answer as given, byte for byte.
class ScriptedServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        QByteArray bytes;
        bool close = false; // the server closes the connection after the answer
        bool silent = false; // no answer at all
    };

    ScriptedServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                const int connection = ++connections;
                socket->setParent(this);
                connect(socket, &QIODevice::readyRead, this,
                        [this, socket, connection] { read(socket, connection); });
            }
        });
    }

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(m_server.serverPort())
            .arg(QLatin1String(path));
    }

    QList<Answer> answers;
    QList<Received> received;
    int connections = 0;

private:
    void read(QTcpSocket *socket, int connection)
    {
        const QByteArray data = socket->readAll();
        QByteArray &pending = m_pending[socket];
        if (pending.isEmpty())
            m_firstRead[socket] = data;
        pending += data;
        const int end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        int length = 0;
        for (const QByteArray &line : pending.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        }
        if (pending.size() < end + 4 + length)
            return;
        received.append({pending.left(end + 4 + length), m_firstRead.value(socket), connection});
        pending.remove(0, end + 4 + length);
        const Answer answer = answers.isEmpty() ? Answer {} : answers.takeFirst();
        if (answer.silent)
            return;
        socket->write(answer.bytes);
        socket->flush();
        if (answer.close)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, QByteArray> m_firstRead;
};

ScriptedServer::Answer ok(const QByteArray &body)
{
    return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                + body,
            false, false};
}

void post(Network &network, NetworkRecorder &recorder, const QString &url,
          const QByteArray &body = R"({"menuKey":"video"})")
{
    recorder.clear();
    network.setRequestUrl(url);
    network.postRequest(body, {{QStringLiteral("x-vesk-timestamp"), QStringLiteral("1234")}});
}

} // namespace

class tst_SmallPost : public QObject
{
    Q_OBJECT

private slots:
    void requestLeavesInOnePieceOnAKeptConnection();
    void answers_data();
    void answers();
    void closedKeptConnectionIsReplaced();
    void redirectFollowedThroughTheManager();
    void silentServerTimesOut();
    void carriedOnlyWithoutProxyAndWithinBounds();
    void httpsWithTheConfiguredTrust();
};

// The whole request, header fields and body, reaches the server in its first read, so no part
// of it waits for an acknowledgement; the second request uses the same connection.
void tst_SmallPost::requestLeavesInOnePieceOnAKeptConnection()
{
    ScriptedServer server;
    server.answers = {ok("first"), ok("second")};
    NetworkRecorder recorder;
    Network network(QStringLiteral("vesk"));
    network.registerObject(&recorder);
    for (const QByteArray &expected : {QByteArray("first"), QByteArray("second")}) {
        post(network, recorder, server.url("/hot/product/getPcMobileApp"));
        QTRY_VERIFY(recorder.done());
        QCOMPARE(recorder.events().last().kind, NetworkEvent::Finished);
        QCOMPARE(recorder.body(), expected);
    }
    QCOMPARE(server.received.size(), 2);
    QCOMPARE(server.connections, 1);
    for (const Received &one : qAsConst(server.received)) {
        QCOMPARE(one.firstRead, one.request);
        QVERIFY(one.request.startsWith("POST /hot/product/getPcMobileApp HTTP/1.1\r\n"));
        QVERIFY(one.request.endsWith("\r\n\r\n{\"menuKey\":\"video\"}"));
        const QByteArray fields = one.request.toLower();
        QVERIFY(fields.contains("\r\ncontent-length: 19\r\n"));
        QVERIFY(fields.contains("\r\ncontent-type: application/json;charset=utf-8\r\n"));
        QVERIFY(fields.contains("\r\nx-vesk-timestamp: 1234\r\n"));
        QVERIFY(fields.contains("\r\naccept-encoding: identity\r\n"));
        QVERIFY(fields.contains("\r\nhost: 127.0.0.1:"));
    }
}

void tst_SmallPost::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("errorCode"); // 0: finished
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
                             << false << 0 << 200 << QByteArray("abcde");
    QTest::newRow("until the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nall of it") << true << 0
                                     << 200 << QByteArray("all of it");
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
        << false << 0 << 200 << QByteArray("ok");
    QTest::newRow("not found") << QByteArray(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope")
                               << false << int(QNetworkReply::ContentNotFoundError) << 404
                               << QByteArray();
    QTest::newRow("unauthorized") << QByteArray(
        "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n")
                                  << false << int(QNetworkReply::AuthenticationRequiredError) << 401
                                  << QByteArray();
    QTest::newRow("server error") << QByteArray(
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n")
                                  << false << int(QNetworkReply::InternalServerError) << 500
                                  << QByteArray();
    QTest::newRow("malformed") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n")
                               << false << int(QNetworkReply::ProtocolFailure) << 0 << QByteArray();
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort")
                               << true << int(QNetworkReply::RemoteHostClosedError) << 200
                               << QByteArray("short");
    QTest::newRow("encoded answer refused")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\nzz")
        << false << int(QNetworkReply::UnknownContentError) << 200 << QByteArray();
}

// What the listener hears: the same as for an answer through QNetworkAccessManager.
void tst_SmallPost::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, close);
    QFETCH(int, errorCode);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    server.answers = {{answer, close, false}};
    NetworkRecorder recorder;
    Network network(QStringLiteral("vesk"));
    network.registerObject(&recorder);
    post(network, recorder, server.url("/x"));
    QTRY_VERIFY(recorder.done());
    const NetworkEvent last = recorder.events().last();
    QCOMPARE(recorder.body(), body);
    if (errorCode == 0) {
        QCOMPARE(last.kind, NetworkEvent::Finished);
        return;
    }
    QCOMPARE(last.kind, NetworkEvent::Error);
    QCOMPARE(last.error.iErrorCode, errorCode);
    QCOMPARE(last.error.iHttpStatusCode, httpStatus);
}

// A server may close a kept-alive connection at any time; the next request then goes on a new
// one and succeeds.
void tst_SmallPost::closedKeptConnectionIsReplaced()
{
    ScriptedServer server;
    // Kept alive by its fields, closed all the same.
    server.answers = {{ok("first").bytes, true, false}, ok("second")};
    NetworkRecorder recorder;
    Network network(QStringLiteral("vesk"));
    network.registerObject(&recorder);
    post(network, recorder, server.url("/x"));
    QTRY_VERIFY(recorder.done());
    post(network, recorder, server.url("/x"));
    QTRY_VERIFY(recorder.done());
    QCOMPARE(recorder.events().last().kind, NetworkEvent::Finished);
    QCOMPARE(recorder.body(), QByteArray("second"));
    QCOMPARE(server.connections, 2);
}

// A redirect goes back to QNetworkAccessManager: the request is sent again through it, and it
// follows the redirect by its own rules.
void tst_SmallPost::redirectFollowedThroughTheManager()
{
    const QByteArray redirect
        = "HTTP/1.1 307 Temporary Redirect\r\nLocation: /moved\r\nContent-Length: 0\r\n\r\n";
    ScriptedServer server;
    server.answers = {{redirect, false, false}, {redirect, false, false}, ok("moved here")};
    NetworkRecorder recorder;
    Network network(QStringLiteral("vesk"));
    network.registerObject(&recorder);
    post(network, recorder, server.url("/x"));
    QTRY_VERIFY(recorder.done());
    QCOMPARE(recorder.events().last().kind, NetworkEvent::Finished);
    QCOMPARE(recorder.body(), QByteArray("moved here"));
    QCOMPARE(server.received.size(), 3);
    QVERIFY(server.received.at(1).request.contains(" /x HTTP/1.1\r\n"));
    QVERIFY(server.received.at(2).request.startsWith("POST /moved HTTP/1.1\r\n"));
    QVERIFY(server.received.at(2).request.endsWith(R"({"menuKey":"video"})"));
}

void tst_SmallPost::silentServerTimesOut()
{
    ScriptedServer server;
    server.answers = {{QByteArray(), false, true}};
    NetworkRecorder recorder;
    Network network(QStringLiteral("vesk"));
    network.registerObject(&recorder);
    network.setTimeoutTime(300);
    post(network, recorder, server.url("/x"));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.done(), 10000);
    QCOMPARE(recorder.events().last().kind, NetworkEvent::Error);
    QCOMPARE(recorder.events().last().error.iErrorCode, int(QNetworkReply::TimeoutError));
}

void tst_SmallPost::carriedOnlyWithoutProxyAndWithinBounds()
{
    // Not a loopback address: for those Qt never asks a proxy.
    QNetworkRequest request(QUrl(QStringLiteral("http://service.example/x")));
    QVERIFY(SmallPostReply::canCarry(request, "{}"));
    QVERIFY(!SmallPostReply::canCarry(request, QByteArray(SmallPostReply::kMaxBody + 1, 'x')));
    QVERIFY(SmallPostReply::canCarry(QNetworkRequest(QUrl(QStringLiteral("https://h/x"))), "{}"));
    QVERIFY(!SmallPostReply::canCarry(QNetworkRequest(QUrl(QStringLiteral("ftp://h/x"))), "{}"));
    QVERIFY(
        !SmallPostReply::canCarry(QNetworkRequest(QUrl(QStringLiteral("http://u:p@h/x"))), "{}"));
    QNetworkRequest injected = request;
    injected.setRawHeader("X-Field", "a\r\nX-Other: b");
    QVERIFY(!SmallPostReply::canCarry(injected, "{}"));

    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 3128));
    const bool withProxy = SmallPostReply::canCarry(request, "{}");
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1080));
    const bool withSocks = SmallPostReply::canCarry(request, "{}");
    QNetworkProxy::setApplicationProxy(before);
    QVERIFY(!withProxy);
    QVERIFY(!withSocks);
    QVERIFY(SmallPostReply::canCarry(request, "{}"));
}

// https trusts the system store plus "[Tls] CaFile", as every request does.
void tst_SmallPost::httpsWithTheConfiguredTrust()
{
    const char *cert = KORVEL_TEST_FIXTURES "/localhost.crt";
    const char *key = KORVEL_TEST_FIXTURES "/localhost.key";
    HttpTestServer https(cert, key);
    https.server().Post("/echo", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.body, "text/plain");
    });
    QVERIFY(https.start());

    QTemporaryDir programDir;
    ConfigInfo::CStorePaths::setProgramFolder(programDir.path());
    NetworkRecorder recorder;
    Network network(QStringLiteral("vesk"));
    network.registerObject(&recorder);
    post(network, recorder, https.url("/echo", "https"));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.done(), 10000);
    QCOMPARE(recorder.events().last().kind, NetworkEvent::Error);
    QCOMPARE(recorder.events().last().error.iErrorCode,
             int(QNetworkReply::SslHandshakeFailedError));

    QSettings local(programDir.filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
    local.setValue(QStringLiteral("Tls/CaFile"), QString::fromLatin1(cert));
    local.sync();
    post(network, recorder, https.url("/echo", "https"));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.done(), 10000);
    ConfigInfo::CStorePaths::setProgramFolder(QString());
    QCOMPARE(recorder.events().last().kind, NetworkEvent::Finished);
    QCOMPARE(recorder.body(), QByteArray(R"({"menuKey":"video"})"));
}

QTEST_GUILESS_MAIN(tst_SmallPost)
#include "tst_smallpost.moc"
