#include "Network.h"

#include "NetworkHelper.h"
#include "NetworkListener.h"
#include "ProxyCredentials.h"
#include "ProxySetting.h"
#include "SmallPostReply.h"
#include <Ostmark/config/CLocalConfig.h>

#include <lumo/DAssert.h>
#include <lumo/DPrintLog.h>

#include <QDateTime>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QThreadStorage>

#include <mutex>

namespace Common {

namespace {

// The extra CA of "[Tls] CaFile", read again only when the file changes. The generation
// counts the changes, so that each thread's manager drops connections made under the old
// trust.
struct ExtraCa
{
    QList<QSslCertificate> certificates;
    quint64 generation = 0;
};

ExtraCa extraCaCertificates()
{
    static std::mutex mutex;
    static QString cachedPath;
    static QDateTime cachedTime;
    static ExtraCa cached;

    const QString path = ConfigInfo::CLocalConfig::instance()->getTlsCaFile();
    const QDateTime time = path.isEmpty() ? QDateTime() : QFileInfo(path).lastModified();
    std::lock_guard<std::mutex> lock(mutex);
    if (path == cachedPath && time == cachedTime)
        return cached;
    cached.certificates
        = path.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(path, QSsl::Pem);
    if (!path.isEmpty() && cached.certificates.isEmpty())
        LUMO_LOG(6, "no certificate in the configured CA file [%s]", qUtf8Printable(path));
    ++cached.generation;
    cachedPath = path;
    cachedTime = time;
    return cached;
}

// One manager per thread: a manager and its replies must stay on one thread. The storage
// deletes a thread's manager when the thread ends.
struct ThreadManager
{
    QNetworkAccessManager manager;
    quint64 caGeneration = 0;
    quint64 proxyGeneration = 0;
};

QNetworkAccessManager *threadManager(quint64 caGeneration)
{
    static QThreadStorage<ThreadManager *> managers;
    if (!managers.hasLocalData()) {
        managers.setLocalData(new ThreadManager);
        // The proxy's credentials are asked once for the whole process, not per thread.
        ProxyCredentials::watch(&managers.localData()->manager);
    }
    ThreadManager *local = managers.localData();
    // A kept-alive connection holds the trust it was made with.
    if (local->caGeneration != caGeneration) {
        local->manager.clearConnectionCache();
        local->caGeneration = caGeneration;
    }
    // Nor may credentials given to an earlier proxy setting outlive it.
    const quint64 proxyGeneration = ProxySetting::generation();
    if (local->proxyGeneration != proxyGeneration) {
        local->manager.clearAccessCache();
        local->proxyGeneration = proxyGeneration;
    }
    return &local->manager;
}

int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

Network::Network(const QString &name, QObject *parent)
    : QObject(parent)
    , m_strName(name)
{
    qRegisterMetaType<Common::NetworkError>("Common::NetworkError");
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &Network::onDeadline);
}

Network::~Network()
{
    cancleRequest();
}

void Network::checkThread(const char *where) const
{
    if (thread() != QThread::currentThread())
        LUMO_LOG(6, "[%s] %s called from a foreign thread", qUtf8Printable(m_strName), where);
    LUMO_CHECK(thread() == QThread::currentThread());
}

void Network::registerObject(NetworkListener *listener)
{
    m_pListener = listener;
}

void Network::deregisterObject(NetworkListener *listener)
{
    if (m_pListener == listener)
        m_pListener = nullptr;
}

void Network::setTimeoutTime(int msec)
{
    m_iTimeoutMs = qMax(0, msec);
}

void Network::setDeadline(int msec)
{
    m_iDeadlineMs = qMax(0, msec);
}

void Network::setMaxAnswerSize(qint64 bytes)
{
    m_iMaxAnswerSize = qMax<qint64>(1, bytes);
}

void Network::setAuthorization(const QString &authorization)
{
    m_strAuthorization = authorization;
}

void Network::setRequestUrl(const QString &url)
{
    m_strUrl = url;
}

QNetworkRequest Network::buildRequest(const QMap<QString, QString> &headers,
                                      quint64 *caGeneration) const
{
    QNetworkRequest request {QUrl(m_strUrl)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_iTimeoutMs);
    // Qt inflates gzip and deflate bodies itself, whole received pieces at once and before
    // the size of anything is counted, when it asks for them; asking for the plain body
    // keeps every byte counted against the limit.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!m_strAuthorization.isEmpty())
        request.setRawHeader("Authorization", m_strAuthorization.toUtf8());
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.setRawHeader(it.key().toLatin1(), it.value().toUtf8());
    const ExtraCa extra = extraCaCertificates();
    *caGeneration = extra.generation;
    if (request.url().scheme() == QLatin1String("https") && !extra.certificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(extra.certificates);
        request.setSslConfiguration(ssl);
    }
    return request;
}

void Network::getRequest(const QMap<QString, QString> &headers)
{
    checkThread("getRequest");
    cancleRequest();
    quint64 caGeneration = 0;
    const QNetworkRequest request = buildRequest(headers, &caGeneration);
    start(threadManager(caGeneration)->get(request));
}

void Network::postRequest(const QByteArray &body, const QMap<QString, QString> &headers)
{
    checkThread("postRequest");
    cancleRequest();
    quint64 caGeneration = 0;
    QNetworkRequest request = buildRequest(headers, &caGeneration);
    if (!request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/json;charset=utf-8");
    QNetworkAccessManager *manager = threadManager(caGeneration);
    if (!SmallPostReply::canCarry(request, body)) {
        start(manager->post(request, body));
        return;
    }
    // Connections made under another trust or proxy setting are not reused.
    const QString key = QStringLiteral("%1 %2").arg(caGeneration).arg(ProxySetting::generation());
    start(new SmallPostReply(request, body, manager->cookieJar(), key));
}

void Network::start(QNetworkReply *reply)
{
    m_pReply = reply;
    m_iReceived = 0;
    if (m_iDeadlineMs > 0)
        m_deadlineTimer.start(m_iDeadlineMs);
    // The reply travels with the lambdas, so a signal of a superseded reply still queued
    // somewhere is recognised and dropped.
    // Qt's HTTP thread reads no further ahead than this while the listener's thread is busy.
    // Qt hands the size to that thread only once the request has started there, which for a
    // request with a body happens later, from the event loop: it is given again from there.
    const qint64 readAhead = qMin<qint64>(m_iMaxAnswerSize, kReadBufferBytes);
    reply->setReadBufferSize(readAhead);
    QMetaObject::invokeMethod(
        reply, [reply, readAhead] { reply->setReadBufferSize(readAhead); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [this, reply] { onMetaDataChanged(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    // Only logged: the handshake fails and the failure is reported like any other.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            LUMO_LOG(6, "request [%s] TLS: %s", qUtf8Printable(m_strName),
                     qUtf8Printable(e.errorString()));
    });
}

void Network::cancleRequest()
{
    m_deadlineTimer.stop();
    QNetworkReply *reply = m_pReply.data();
    m_pReply.clear();
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void Network::onMetaDataChanged(QNetworkReply *reply)
{
    if (reply != m_pReply)
        return;
    // By now the request runs in Qt's HTTP thread whatever delayed its start.
    reply->setReadBufferSize(reply->readBufferSize());
    // Asked for the plain body; an encoded one would be inflated without a bound.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        fail(reply, QNetworkReply::UnknownContentError,
             QStringLiteral("answer with the content encoding \"%1\" refused")
                 .arg(QString::fromLatin1(encoding.left(64))));
        return;
    }
    // Refused as soon as the size is announced, before a byte of the body is kept.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_iMaxAnswerSize)
        fail(reply, QNetworkReply::UnknownContentError,
             QStringLiteral("answer of %1 bytes announced, more than the %2 allowed")
                 .arg(announced.toLongLong())
                 .arg(m_iMaxAnswerSize));
}

void Network::onReadyRead(QNetworkReply *reply)
{
    if (reply != m_pReply)
        return;
    if (m_iReceived + reply->bytesAvailable() > m_iMaxAnswerSize) {
        fail(reply, QNetworkReply::UnknownContentError,
             QStringLiteral("answer larger than the %1 bytes allowed").arg(m_iMaxAnswerSize));
        return;
    }
    const QByteArray chunk = reply->readAll();
    m_iReceived += chunk.size();
    // An error answer's body is not data: counted, then dropped.
    if (httpStatus(reply) >= 400)
        return;
    if (!chunk.isEmpty() && m_pListener)
        m_pListener->onNetworkData(chunk, m_strName);
}

void Network::onFinished(QNetworkReply *reply)
{
    if (reply != m_pReply)
        return;
    // Detach first: the listener may start the next request from inside its callback.
    m_pReply.clear();
    m_deadlineTimer.stop();
    reply->deleteLater();
    QPointer<Network> self(this);

    auto *small = qobject_cast<SmallPostReply *>(reply);
    if (small && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        // Sent again through the manager, which follows redirects by its own rules.
        start(
            threadManager(extraCaCertificates().generation)->post(small->request(), small->body()));
        return;
    }

    if (reply->error() != QNetworkReply::NoError) {
        reportError(reply);
        return;
    }
    if (m_iReceived + reply->bytesAvailable() > m_iMaxAnswerSize) {
        NetworkError error;
        error.iErrorCode = QNetworkReply::UnknownContentError;
        error.iHttpStatusCode = httpStatus(reply);
        report(error,
               QStringLiteral("answer larger than the %1 bytes allowed").arg(m_iMaxAnswerSize),
               reply->url());
        return;
    }
    const QByteArray rest = reply->readAll();
    m_iReceived += rest.size();
    // A connection closed early ends the body without an error from Qt; the announced
    // length tells (the body is never encoded: see onMetaDataChanged).
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != m_iReceived) {
        reportShortAnswer(reply, length.toLongLong());
        return;
    }
    if (!rest.isEmpty() && m_pListener)
        m_pListener->onNetworkData(rest, m_strName);
    if (self && m_pListener)
        m_pListener->onNetworkFinished(m_strName);
}

void Network::onDeadline()
{
    if (QNetworkReply *reply = m_pReply.data())
        fail(reply, QNetworkReply::TimeoutError,
             QStringLiteral("no complete answer within %1 ms").arg(m_iDeadlineMs));
}

void Network::fail(QNetworkReply *reply, int errorCode, const QString &text)
{
    // Detached before the abort, whose finished signal must not report a second time.
    m_pReply.clear();
    m_deadlineTimer.stop();
    reply->disconnect(this);
    NetworkError error;
    error.iErrorCode = errorCode;
    error.iHttpStatusCode = httpStatus(reply);
    const QUrl url = reply->url();
    reply->abort();
    reply->deleteLater();
    report(error, text, url);
}

void Network::reportError(QNetworkReply *reply)
{
    NetworkError error;
    error.iErrorCode = reply->error();
    error.iHttpStatusCode = httpStatus(reply);
    QString text = reply->errorString();
    // This object aborts only through cancleRequest, which disconnects first; a cancellation
    // that still arrives is the manager's transfer time-out.
    if (error.iErrorCode == QNetworkReply::OperationCanceledError) {
        error.iErrorCode = QNetworkReply::TimeoutError;
        text = QStringLiteral("no progress within %1 ms").arg(m_iTimeoutMs);
    }
    report(error, text, reply->url());
}

void Network::report(const NetworkError &error, const QString &text, const QUrl &url)
{
    LUMO_LOG(6, "request [%s] %s failed: code %d, HTTP status %d, %s", qUtf8Printable(m_strName),
             qUtf8Printable(url.toString()), int(error.iErrorCode), int(error.iHttpStatusCode),
             qUtf8Printable(text));
    // The name is copied: the global listener hears of the failure even when the listener
    // deleted this object meanwhile.
    const QString name = m_strName;
    if (m_pListener)
        m_pListener->onNetworkError(error, text, name);
    NetworkHelper::instance()->reportError(error, text, name);
}

void Network::reportShortAnswer(QNetworkReply *reply, qint64 announced)
{
    NetworkError error;
    error.iErrorCode = QNetworkReply::ProtocolFailure;
    error.iHttpStatusCode = httpStatus(reply);
    const QString text = QStringLiteral("the answer ended after %1 of the %2 bytes it announced")
                             .arg(m_iReceived)
                             .arg(announced);
    LUMO_LOG(6, "request [%s] %s failed: %s", qUtf8Printable(m_strName),
             qUtf8Printable(reply->url().toString()), qUtf8Printable(text));
    const QString name = m_strName;
    if (m_pListener)
        m_pListener->onNetworkError(error, text, name);
    NetworkHelper::instance()->reportError(error, text, name);
}

} // namespace Common
