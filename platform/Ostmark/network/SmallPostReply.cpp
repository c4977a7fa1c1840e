#include "SmallPostReply.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThreadStorage>

#include <cstring>

namespace Common {

namespace {

// A kept-alive connection is given up after this long unused; servers close theirs sooner.
constexpr qint64 kIdleMs = 30000;
constexpr int kMaxIdlePerKey = 4;

// The kept-alive connections of one thread, idle between requests. A connection the server
// closes, or that says anything while idle, is dropped at once.
class IdleConnections
{
public:
    ~IdleConnections()
    {
        for (auto &list : m_idle) {
            for (const Entry &entry : list)
                delete entry.socket;
        }
    }

    QTcpSocket *take(const QString &key)
    {
        QList<Entry> &list = m_idle[key];
        while (!list.isEmpty()) {
            const Entry entry = list.takeLast();
            QObject::disconnect(entry.watch);
            QObject::disconnect(entry.chatter);
            if (entry.socket->state() == QAbstractSocket::ConnectedState
                && entry.socket->bytesAvailable() == 0 && entry.since.elapsed() < kIdleMs)
                return entry.socket;
            entry.socket->deleteLater();
        }
        return nullptr;
    }

    void put(const QString &key, QTcpSocket *socket)
    {
        QList<Entry> &list = m_idle[key];
        if (list.size() >= kMaxIdlePerKey)
            drop(key, list.first().socket);
        Entry entry;
        entry.socket = socket;
        entry.since.start();
        entry.watch = QObject::connect(socket, &QAbstractSocket::disconnected, socket,
                                       [this, key, socket] { drop(key, socket); });
        entry.chatter = QObject::connect(socket, &QIODevice::readyRead, socket,
                                         [this, key, socket] { drop(key, socket); });
        list.append(entry);
    }

private:
    struct Entry
    {
        QTcpSocket *socket = nullptr;
        QElapsedTimer since;
        QMetaObject::Connection watch;
        QMetaObject::Connection chatter;
    };

    void drop(const QString &key, QTcpSocket *socket)
    {
        QList<Entry> &list = m_idle[key];
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).socket != socket)
                continue;
            QObject::disconnect(list.at(i).watch);
            QObject::disconnect(list.at(i).chatter);
            list.removeAt(i);
            socket->abort();
            socket->deleteLater();
            return;
        }
    }

    QHash<QString, QList<Entry>> m_idle;
};

IdleConnections &idleConnections()
{
    // Deleted with its thread, like the thread's QNetworkAccessManager.
    static QThreadStorage<IdleConnections *> connections;
    if (!connections.hasLocalData())
        connections.setLocalData(new IdleConnections);
    return *connections.localData();
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c && std::strchr("!#$%&'*+-.^_`|~", c));
}

bool isFieldName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isFieldValue(const QByteArray &value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// The fields this class writes itself.
bool isOwnField(const QByteArray &name)
{
    for (const char *own : {"Host", "Content-Length", "Connection", "Transfer-Encoding"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// As QNetworkAccessManager maps them.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError
                            : QNetworkReply::UnknownContentError;
    }
}

QNetworkReply::NetworkError errorForSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The Accept-Language that QNetworkAccessManager sends when none is given.
QByteArray defaultAcceptLanguage()
{
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toLatin1() + ",*";
    return locale.toLatin1() + ",en,*";
}

} // namespace

bool SmallPostReply::canCarry(const QNetworkRequest &request, const QByteArray &body)
{
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    if (body.size() > kMaxBody || !url.isValid() || url.host().isEmpty()
        || !url.userInfo().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // Proxies, with their credentials and their ways, stay with Qt.
    const QList<QNetworkProxy> proxies
        = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy)
        return false;
    for (const QByteArray &name : request.rawHeaderList()) {
        if (!isFieldName(name) || !isFieldValue(request.rawHeader(name)))
            return false;
    }
    return true;
}

SmallPostReply::SmallPostReply(const QNetworkRequest &request, const QByteArray &body,
                               QNetworkCookieJar *jar, const QString &connectionKey,
                               QObject *parent)
    : QNetworkReply(parent)
    , m_body(body)
    , m_jar(jar)
    , m_strKey(request.url()
                   .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                             | QUrl::RemoveUserInfo)
                   .toString()
               + QLatin1Char(' ') + connectionKey)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::PostOperation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_transferTimer.setSingleShot(true);
    connect(&m_transferTimer, &QTimer::timeout, this, &SmallPostReply::onTimeout);
    // Started from the event loop: the caller connects to the signals first.
    QMetaObject::invokeMethod(this, &SmallPostReply::start, Qt::QueuedConnection);
}

SmallPostReply::~SmallPostReply()
{
    delete releaseSocket();
}

QTcpSocket *SmallPostReply::releaseSocket()
{
    QTcpSocket *socket = m_pSocket;
    m_pSocket = nullptr;
    if (socket)
        socket->disconnect(this);
    return socket;
}

void SmallPostReply::start()
{
    if (isFinished())
        return;
    const int timeout = request().transferTimeout();
    if (timeout > 0)
        m_transferTimer.start(timeout);
    if (QTcpSocket *idle = m_bRetried ? nullptr : idleConnections().take(m_strKey)) {
        connectSocket(idle, true);
        send();
        return;
    }
    const QUrl address = url();
    const bool tls = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QTcpSocket *socket = tls ? new QSslSocket : new QTcpSocket;
    socket->setProxy(QNetworkProxy::NoProxy);
    connectSocket(socket, false);
    if (tls) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        ssl->setSslConfiguration(request().sslConfiguration());
        connect(ssl, &QSslSocket::encrypted, this, &SmallPostReply::send);
        // Reported, never ignored: the handshake then fails.
        connect(ssl, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError> &errors) { emit sslErrors(errors); });
        ssl->connectToHostEncrypted(address.host(), quint16(address.port(443)));
    } else {
        connect(socket, &QAbstractSocket::connected, this, &SmallPostReply::send);
        socket->connectToHost(address.host(), quint16(address.port(80)));
    }
}

void SmallPostReply::connectSocket(QTcpSocket *socket, bool reused)
{
    m_pSocket = socket;
    m_bReused = reused;
    m_bAnswerStarted = false;
    m_bPeerClosed = false;
    m_parser = HttpResponseParser();
    connect(socket, &QIODevice::readyRead, this, &SmallPostReply::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, &SmallPostReply::onDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &SmallPostReply::onSocketError);
    connect(socket, &QIODevice::bytesWritten, this, [this] {
        if (m_transferTimer.isActive())
            m_transferTimer.start();
    });
}

QByteArray SmallPostReply::requestBytes() const
{
    const QUrl address = url();
    QByteArray path
        = address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (path.isEmpty())
        path = "/";
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool tls = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (address.port() != -1 && address.port() != (tls ? 443 : 80))
        host += ':' + QByteArray::number(address.port());

    QByteArray out;
    out.reserve(512 + m_body.size());
    out += "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QNetworkRequest &asked = request();
    for (const QByteArray &name : asked.rawHeaderList()) {
        if (!isOwnField(name))
            out += name + ": " + asked.rawHeader(name) + "\r\n";
    }
    if (!asked.hasRawHeader("User-Agent"))
        out += "User-Agent: Mozilla/5.0\r\n";
    if (!asked.hasRawHeader("Accept-Language"))
        out += "Accept-Language: " + defaultAcceptLanguage() + "\r\n";
    if (m_jar && !asked.hasRawHeader("Cookie")) {
        QByteArray cookies;
        for (const QNetworkCookie &cookie : m_jar->cookiesForUrl(address)) {
            if (!cookies.isEmpty())
                cookies += "; ";
            cookies += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        if (!cookies.isEmpty())
            out += "Cookie: " + cookies + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(m_body.size())
        + "\r\nConnection: Keep-Alive\r\n\r\n";
    out += m_body;
    return out;
}

void SmallPostReply::send()
{
    if (!m_pSocket || isFinished())
        return;
    // Nothing of the request waits for an acknowledgement of an earlier piece.
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pSocket->write(requestBytes());
    m_pSocket->flush();
}

void SmallPostReply::onReadyRead()
{
    if (!m_pSocket || isFinished())
        return;
    if (m_transferTimer.isActive())
        m_transferTimer.start();
    const QByteArray data = m_pSocket->readAll();
    if (data.isEmpty())
        return;
    m_bAnswerStarted = true;
    QByteArray body;
    if (!m_parser.feed(data.constData(), data.size(), &body)) {
        end(QNetworkReply::ProtocolFailure,
            QStringLiteral("malformed answer from %1: %2")
                .arg(url().toString(QUrl::RemoveUserInfo), m_parser.errorText()));
        return;
    }
    // A receiver may abort and drop this reply from inside any of the signals.
    const QPointer<SmallPostReply> self(this);
    if (m_parser.headersComplete() && !m_bMetaDataTaken) {
        takeMetaData();
        if (!self || isFinished())
            return;
    }
    if (!body.isEmpty()) {
        m_buffer += body;
        emit readyRead();
        if (!self || isFinished())
            return;
    }
    if (!m_parser.isDone())
        return;
    QTcpSocket *socket = releaseSocket();
    if (m_parser.keepAlive() && !m_bPeerClosed
        && socket->state() == QAbstractSocket::ConnectedState) {
        idleConnections().put(m_strKey, socket);
    } else {
        socket->abort();
        socket->deleteLater();
    }
    const int status = m_parser.statusCode();
    if (status >= 400) {
        end(errorForStatus(status),
            QStringLiteral("Error transferring %1 - server replied: %2")
                .arg(url().toString(QUrl::RemoveUserInfo),
                     QString::fromLatin1(m_parser.reasonPhrase())));
        return;
    }
    end(QNetworkReply::NoError, QString());
}

void SmallPostReply::takeMetaData()
{
    m_bMetaDataTaken = true;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_parser.statusCode());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                 QString::fromLatin1(m_parser.reasonPhrase()));
    // Repeated fields joined as Qt joins them.
    QList<QByteArray> order;
    QHash<QByteArray, QByteArray> values;
    for (const auto &field : m_parser.headerFields()) {
        const QByteArray key = field.first.toLower();
        if (!values.contains(key)) {
            order << field.first;
            values.insert(key, field.second);
        } else {
            values[key] += (key == "set-cookie" ? "\n" : ", ") + field.second;
        }
    }
    for (const QByteArray &name : qAsConst(order))
        setRawHeader(name, values.value(name.toLower()));
    const QByteArray cookies = values.value("set-cookie");
    if (m_jar && !cookies.isEmpty())
        m_jar->setCookiesFromUrl(QNetworkCookie::parseCookies(cookies), url());
    const int status = m_parser.statusCode();
    const QByteArray location = values.value("location");
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
        && !location.isEmpty())
        setAttribute(QNetworkRequest::RedirectionTargetAttribute,
                     url().resolved(QUrl::fromEncoded(location)));
    emit metaDataChanged();
}

void SmallPostReply::onDisconnected()
{
    if (!m_pSocket || isFinished())
        return;
    m_bPeerClosed = true;
    if (m_pSocket->bytesAvailable() > 0) {
        const QPointer<SmallPostReply> self(this);
        onReadyRead();
        if (!self || isFinished() || !m_pSocket)
            return;
    }
    if (m_parser.headersComplete() && m_parser.finishAtClose()) {
        // An answer that ends with the connection: complete now.
        releaseSocket()->deleteLater();
        end(QNetworkReply::NoError, QString());
        return;
    }
    // A kept-alive connection the server had given up on: once more on a new one.
    if (m_bReused && !m_bAnswerStarted && !m_bRetried) {
        m_bRetried = true;
        releaseSocket()->deleteLater();
        start();
        return;
    }
    end(QNetworkReply::RemoteHostClosedError,
        QStringLiteral("Connection closed before the answer to %1 was complete")
            .arg(url().toString(QUrl::RemoveUserInfo)));
}

void SmallPostReply::onSocketError()
{
    if (!m_pSocket || isFinished())
        return;
    const QAbstractSocket::SocketError error = m_pSocket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    if (m_bReused && !m_bAnswerStarted && !m_bRetried) {
        m_bRetried = true;
        releaseSocket()->deleteLater();
        start();
        return;
    }
    // The host named as QNetworkAccessManager names it, so that the log reads the same.
    const QString text = error == QAbstractSocket::HostNotFoundError
        ? QStringLiteral("Host %1 not found").arg(url().host())
        : m_pSocket->errorString();
    end(errorForSocket(error), text);
}

void SmallPostReply::onTimeout()
{
    // As QNetworkAccessManager ends a request beyond its transfer time-out.
    end(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void SmallPostReply::end(QNetworkReply::NetworkError error, const QString &text)
{
    if (isFinished())
        return;
    m_transferTimer.stop();
    if (QTcpSocket *socket = releaseSocket()) {
        socket->abort();
        socket->deleteLater();
    }
    if (error != QNetworkReply::NoError)
        setError(error, text);
    setFinished(true);
    const QPointer<SmallPostReply> self(this);
    if (error != QNetworkReply::NoError)
        emit errorOccurred(error);
    if (self)
        emit finished();
}

void SmallPostReply::abort()
{
    end(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 SmallPostReply::bytesAvailable() const
{
    return m_buffer.size() + QNetworkReply::bytesAvailable();
}

qint64 SmallPostReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin<qint64>(maxSize, m_buffer.size());
    if (n <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, m_buffer.constData(), size_t(n));
    m_buffer.remove(0, int(n));
    return n;
}

} // namespace Common
