#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

// An HTTP proxy on loopback for tests that records what passes through it: each request as
// "METHOD address" ("GET http://host:port/path", "CONNECT host:port"). It forwards one request
// per client connection (it asks the origin to close, and closes after the answer), may ask
// for credentials (407 with Basic) and may send every request to one upstream address, so
// that a made-up host name is reachable only through the proxy.
//
// Runs on a thread of its own: a test blocked in a wait does not stall what passes. Any
// thread may call.
class RecordingProxy
{
public:
    // The context lives on the proxy's thread from the start, so that the destructor's
    // blocking call never waits on the calling thread itself, even when start() never ran.
    RecordingProxy()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~RecordingProxy()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server.data(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool start()
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            &m_context,
            [this, &ok] {
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, &m_context, [this] {
                    while (QTcpSocket *client = m_server->nextPendingConnection())
                        serve(client);
                });
                ok = m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }

    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Every request goes to this host and port, whatever its address names.
    void setUpstream(const QString &host, quint16 port)
    {
        QMutexLocker lock(&m_mutex);
        m_upstreamHost = host;
        m_upstreamPort = port;
    }
    void requireCredentials(const QString &user, const QString &password)
    {
        QMutexLocker lock(&m_mutex);
        m_credentials = user.isEmpty()
            ? QByteArray()
            : "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    }

    QStringList requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    // Requests that named one of these paths, in any order, each at least once.
    bool passed(const QStringList &paths) const
    {
        const QStringList seen = requests();
        for (const QString &path : paths) {
            bool found = false;
            for (const QString &request : seen)
                found = found || QUrl(request.section(QLatin1Char(' '), 1)).path() == path;
            if (!found)
                return false;
        }
        return true;
    }
    int refusals() const
    {
        QMutexLocker lock(&m_mutex);
        return m_refusals;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
        m_refusals = 0;
    }

private:
    void serve(QTcpSocket *client)
    {
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto *head = new QByteArray;
        QObject::connect(client, &QObject::destroyed, [head] { delete head; });
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, head] {
            if (client->property("forwarding").toBool())
                return;
            head->append(client->readAll());
            const int end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            client->setProperty("forwarding", true);
            forward(client, head->left(end), head->mid(end + 4));
        });
    }

    void forward(QTcpSocket *client, const QByteArray &head, const QByteArray &rest)
    {
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray &line : lines)
            line = line.trimmed();
        const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
        if (requestLine.size() < 3) {
            client->disconnectFromHost();
            return;
        }
        const QByteArray method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        QByteArray authorization;
        QByteArray forwardedHeaders;
        for (const QByteArray &line : qAsConst(lines)) {
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            if (name == "proxy-authorization")
                authorization = line.mid(line.indexOf(':') + 1).trimmed();
            else if (name != "proxy-connection" && name != "connection" && name != "keep-alive")
                forwardedHeaders += line + "\r\n";
        }

        QMutexLocker lock(&m_mutex);
        if (!m_credentials.isEmpty() && authorization != m_credentials) {
            ++m_refusals;
            lock.unlock();
            client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                          "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        m_requests << QString::fromLatin1(method + ' ' + target);
        const bool tunnel = method == "CONNECT";
        const QUrl url = tunnel ? QUrl(QStringLiteral("tcp://") + QString::fromLatin1(target))
                                : QUrl(QString::fromLatin1(target));
        const QString host = m_upstreamHost.isEmpty() ? url.host() : m_upstreamHost;
        const quint16 port = m_upstreamPort ? m_upstreamPort : quint16(url.port(80));
        lock.unlock();

        auto *upstream = new QTcpSocket(client);
        QByteArray opening;
        if (!tunnel) {
            const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1()
                + (url.hasQuery() ? QByteArray("?") + url.query(QUrl::FullyEncoded).toLatin1()
                                  : QByteArray());
            opening = method + ' ' + (path.isEmpty() ? "/" : path) + " HTTP/1.1\r\n"
                + forwardedHeaders + "Connection: close\r\n\r\n" + rest;
        }
        QObject::connect(upstream, &QTcpSocket::connected, client,
                         [client, upstream, opening, tunnel, rest] {
                             if (tunnel) {
                                 client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                                 upstream->write(rest);
                             } else {
                                 upstream->write(opening);
                             }
                             if (client->bytesAvailable())
                                 upstream->write(client->readAll());
                         });
        QObject::connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(client->readAll());
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream] { client->write(upstream->readAll()); });
        auto close = [client, upstream] {
            client->write(upstream->readAll());
            client->disconnectFromHost();
        };
        QObject::connect(upstream, &QTcpSocket::disconnected, client, close);
        QObject::connect(upstream, &QTcpSocket::errorOccurred, client, close);
        upstream->connectToHost(host, port);
    }

    QThread m_thread;
    QObject m_context; // lives on m_thread; the server and the sockets are its company
    QPointer<QTcpServer> m_server;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QString m_upstreamHost;
    quint16 m_upstreamPort = 0;
    QByteArray m_credentials;
    QStringList m_requests;
    int m_refusals = 0;
};
