#include "CDownloadClient.h"

#include <Ostmark/config/CLocalConfig.h>
#include <Ostmark/network/ProxyCredentials.h>
#include <lumo/DAssert.h>
#include <lumo/DPrintLog.h>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace Update {

namespace {

// What the network thread may hold ahead of the file: the transfer pauses beyond it, so a
// slow disk or a busy GUI thread never makes the answer pile up in memory. Pieces of at most
// 1 MB stay in the processor's cache while they are copied, written and hashed: on loopback
// a download with its SHA-256 is about twice as fast as with 4 MB, and faster than with 16 MB.
constexpr qint64 kReadBufferBytes = 1 << 20;
// How far the hashing thread may fall behind the file before reading pauses.
constexpr qint64 kHashAheadBytes = 16 << 20;
// How much is written before the system is asked to start writing it to the disk.
constexpr qint64 kWriteBackBytes = 8 << 20;

bool isSuccessStatus(int status)
{
    return status >= 200 && status < 300;
}

// A short write says nothing of its reason; the next one fails with it (no space, a file
// size limit), which is what the user is told.
bool writeAll(QIODevice *file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file->write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Asks the system to start writing a range of the file to the disk, without waiting for it:
// the commit at the end waits until the whole package is on the disk, and finds little left
// then instead of the whole package. Where the system has no such call the commit does it all.
void startWriteBack(QFileDevice *file, qint64 from, qint64 to)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(file->handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file)
    Q_UNUSED(from)
    Q_UNUSED(to)
#endif
}

} // namespace

CDownloadClient::CDownloadClient(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Update::UpdateError>("Update::UpdateError");
    // A proxy's credentials, asked once per session (the proxy itself is the application's).
    Common::ProxyCredentials::watch(&m_manager);
    connect(&m_hash, &Install::Sha256Worker::sgnCaughtUp, this, &CDownloadClient::onHashCaughtUp);
    connect(&m_hash, &Install::Sha256Worker::sgnResult, this, &CDownloadClient::onHashResult);
}

CDownloadClient::~CDownloadClient()
{
    AbortDownload();
}

void CDownloadClient::StartDownload(const QString &url, const QString &filePath,
                                    qint64 expectedSize, const QString &sha256)
{
    LUMO_ASSERT(QThread::currentThread() == thread(), return);
    if (m_pReply)
        return;
    m_strUrl = url;
    m_strFilePath = filePath;
    m_iExpectedSize = expectedSize;
    m_strSha256 = sha256.toLower();
    m_iReceived = 0;
    m_iWrittenBack = 0;
    m_iContentLength = -1;
    m_bFailed = false;
    m_listSslErrors.clear();
    m_hash.reset();
    m_iHashRequest = 0;

    m_pFile = std::make_unique<QSaveFile>(filePath);
    // Renamed into place or nothing: never a half-written package under the final name.
    m_pFile->setDirectWriteFallback(false);
    if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = m_pFile->errorString();
        // Reported from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                fail({UpdateError::Reason::WriteFailed,
                      tr("The update package cannot be saved in the program folder (%1).")
                          .arg(reason),
                      QStringLiteral("cannot create [%1]: %2").arg(m_strFilePath, reason)});
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request {QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_iStallTimeoutMs);
    // The bytes on disk are the bytes the size and digest describe: no transparent
    // decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    if (request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        const QString caFile = ConfigInfo::CLocalConfig::instance()->getTlsCaFile();
        if (!caFile.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
            if (extra.isEmpty())
                LUMO_LOG(6, "no certificate in the configured CA file [%s]",
                         qUtf8Printable(caFile));
            ssl.addCaCertificates(extra);
        }
        request.setSslConfiguration(ssl);
    }

    LUMO_LOG(4, "downloading [%s] (%lld bytes) into [%s]", qUtf8Printable(url),
             static_cast<long long>(expectedSize), qUtf8Printable(filePath));
    m_pReply = m_manager.get(request);
    m_pReply->setReadBufferSize(kReadBufferBytes);
    connect(m_pReply, &QNetworkReply::metaDataChanged, this, &CDownloadClient::onMetaDataChanged);
    connect(m_pReply, &QNetworkReply::readyRead, this, &CDownloadClient::OnHttpReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &CDownloadClient::OnFinishedDowndload);
    connect(m_pReply, &QNetworkReply::sslErrors, this, &CDownloadClient::onSslErrors);
}

void CDownloadClient::AbortDownload()
{
    m_iHashRequest = 0;
    m_hash.reset();
    closeReply();
    if (m_pFile) {
        m_pFile->cancelWriting();
        m_pFile.reset();
    }
}

void CDownloadClient::closeReply()
{
    if (!m_pReply)
        return;
    QNetworkReply *reply = m_pReply;
    m_pReply = nullptr;
    // Nothing of this reply reaches us any more, not even the finished of its abort.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void CDownloadClient::onMetaDataChanged()
{
    if (!m_pReply || m_bFailed)
        return;
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        fail(replyError());
        return;
    }
    if (!isSuccessStatus(status))
        return; // a redirect on its way
    // Asked for "identity", so Qt inflates nothing; a body the server encoded anyway is not
    // the package, and inflating it ourselves would let a small answer grow without bound.
    const QByteArray encoding = m_pReply->rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) {
        fail({UpdateError::Reason::ContentEncoding,
              tr("The update server sent the package in an encoding that is not accepted, so the "
                 "download was stopped."),
              QStringLiteral("[%1] Content-Encoding [%2]")
                  .arg(m_strUrl, QString::fromLatin1(encoding.left(64)))});
        return;
    }
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    m_iContentLength = length.isValid() ? length.toLongLong() : -1;
    if (length.isValid() && length.toLongLong() != m_iExpectedSize) {
        fail({UpdateError::Reason::SizeMismatch,
              tr("The update package on the server has %1 bytes instead of the announced %2.")
                  .arg(QString::number(length.toLongLong()), QString::number(m_iExpectedSize)),
              QStringLiteral("Content-Length %1, announced %2")
                  .arg(QString::number(length.toLongLong()), QString::number(m_iExpectedSize))});
    }
}

void CDownloadClient::onSslErrors(const QList<QSslError> &errors)
{
    // Never ignored: the handshake fails and the finished reply says so.
    for (const QSslError &error : errors)
        m_listSslErrors.append(error.errorString());
}

void CDownloadClient::OnHttpReadyRead()
{
    if (!m_pReply || !m_pFile || m_bFailed)
        return;
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isSuccessStatus(status))
        return;
    while (m_pReply && m_pReply->bytesAvailable() > 0) {
        // The reply keeps the rest (and Qt stops reading the socket once its buffer is full)
        // until the hash has caught up.
        if (m_hash.pendingBytes() > kHashAheadBytes)
            return;
        // Asking for exactly what is buffered lets the reply hand over a single buffered piece
        // without copying it; the reply's read buffer bounds the size.
        const QByteArray chunk = m_pReply->read(m_pReply->bytesAvailable());
        const qint64 n = chunk.size();
        if (n <= 0)
            break;
        if (m_iReceived + n > m_iExpectedSize) {
            fail({UpdateError::Reason::SizeMismatch,
                  tr("The update package is larger than the announced %1 bytes.")
                      .arg(m_iExpectedSize),
                  QStringLiteral("more than the announced %1 bytes").arg(m_iExpectedSize)});
            return;
        }
        if (!writeAll(m_pFile.get(), chunk.constData(), n)) {
            const QString reason = m_pFile->errorString();
            fail({UpdateError::Reason::WriteFailed,
                  tr("The update package cannot be saved (%1).").arg(reason),
                  QStringLiteral("cannot write [%1]: %2").arg(m_strFilePath, reason)});
            return;
        }
        m_hash.addData(chunk);
        m_iReceived += n;
        if (m_iReceived - m_iWrittenBack >= kWriteBackBytes) {
            startWriteBack(m_pFile.get(), m_iWrittenBack, m_iReceived);
            m_iWrittenBack = m_iReceived;
        }
        emit SignalDownloadProgress(n);
    }
}

void CDownloadClient::OnFinishedDowndload()
{
    if (!m_pReply || m_bFailed)
        return;
    if (m_pReply->error() != QNetworkReply::NoError) {
        fail(replyError());
        return;
    }
    OnHttpReadyRead(); // what arrived with the end
    if (m_bFailed)
        return;
    if (m_pReply->bytesAvailable() > 0)
        return; // the rest is read once the hash has caught up, and this runs again
    if (m_iReceived < m_iExpectedSize && m_iContentLength == m_iExpectedSize) {
        // The network layer does not always tell a connection that closed early from the end.
        fail({UpdateError::Reason::Network,
              tr("The connection to the update server was interrupted."),
              QStringLiteral("[%1] closed after %2 of %3 bytes")
                  .arg(m_strUrl, QString::number(m_iReceived), QString::number(m_iExpectedSize))});
        return;
    }
    if (m_iReceived != m_iExpectedSize) {
        fail({UpdateError::Reason::SizeMismatch,
              tr("The update package arrived with %1 bytes instead of the announced %2.")
                  .arg(QString::number(m_iReceived), QString::number(m_iExpectedSize)),
              QStringLiteral("received %1 bytes, announced %2")
                  .arg(QString::number(m_iReceived), QString::number(m_iExpectedSize))});
        return;
    }
    // Taken while the bytes arrived: what is left is the hashing thread's last pieces.
    if (m_iHashRequest == 0)
        m_iHashRequest = m_hash.requestResult();
}

void CDownloadClient::onHashCaughtUp()
{
    if (!m_pReply || m_bFailed || m_iHashRequest != 0)
        return;
    OnHttpReadyRead();
    if (m_pReply && !m_bFailed && m_pReply->isFinished())
        OnFinishedDowndload();
}

void CDownloadClient::onHashResult(int request, const QString &hex)
{
    if (request != m_iHashRequest || !m_pReply || m_bFailed)
        return;
    m_iHashRequest = 0;
    finishDownload(hex);
}

void CDownloadClient::finishDownload(const QString &digest)
{
    m_strDigest = digest;
    if (!m_strSha256.isEmpty() && digest != m_strSha256) {
        fail({UpdateError::Reason::ChecksumMismatch,
              tr("The update package is damaged or was altered: its checksum does not "
                 "match."),
              QStringLiteral("SHA-256 %1, announced %2").arg(digest, m_strSha256)});
        return;
    }
    if (!m_pFile->commit()) {
        const QString reason = m_pFile->errorString();
        m_pFile.reset();
        fail({UpdateError::Reason::WriteFailed,
              tr("The update package cannot be saved (%1).").arg(reason),
              QStringLiteral("cannot write [%1]: %2").arg(m_strFilePath, reason)});
        return;
    }
    m_pFile.reset();
    m_pReply->deleteLater();
    m_pReply = nullptr;
    LUMO_LOG(4, "downloaded [%s]: %lld bytes", qUtf8Printable(m_strFilePath),
             static_cast<long long>(m_iReceived));
    emit SignalFinishDownload();
}

UpdateError CDownloadClient::replyError() const
{
    const QNetworkReply::NetworkError code = m_pReply->error();
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString log = QStringLiteral("[%1] %2 (network error %3, HTTP %4)")
                            .arg(m_strUrl, m_pReply->errorString(), QString::number(int(code)),
                                 QString::number(status));
    if (!m_listSslErrors.isEmpty() || code == QNetworkReply::SslHandshakeFailedError)
        return {UpdateError::Reason::Certificate,
                tr("The update server's certificate is not trusted, so the connection was "
                   "refused."),
                log + QLatin1Char(' ') + m_listSslErrors.join(QStringLiteral("; "))};
    if (status >= 400)
        return {UpdateError::Reason::HttpStatus,
                tr("The update server answered with HTTP status %1.").arg(status), log};
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return {UpdateError::Reason::Network, tr("The update server refused the connection."), log};
    case QNetworkReply::HostNotFoundError:
        return {UpdateError::Reason::Network, tr("The update server could not be found."), log};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return {UpdateError::Reason::Network, tr("The update server stopped responding."), log};
    default:
        return {UpdateError::Reason::Network,
                tr("The connection to the update server was interrupted."), log};
    }
}

void CDownloadClient::fail(const UpdateError &error)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    LUMO_LOG(6, "download failed: %s", qUtf8Printable(error.logText));
    AbortDownload();
    emit SgnDownloadError(error);
}

} // namespace Update
