#pragma once

#include "UpdateError.h"

#include <install/Sha256Worker.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QStringList>

#include <memory>

class QSaveFile;

namespace Update {

// Downloads the update package over HTTP or HTTPS into one file of the work folder.
//
// The file is written beside its final name and renamed into place only when the whole
// package has arrived with the announced size (and SHA-256, when one was given); any failure
// leaves no file behind. A Content-Length other than the announced size, or more bytes than
// announced (counted as they are read, whether the body comes chunked, without a length or
// with one), ends the transfer at once and frees what was held. The body is asked for and
// accepted only without a content encoding: Qt would otherwise inflate it on its network
// thread before a byte reaches this class. HTTPS certificates are verified against the system's
// store and the "[Tls] CaFile" of Localcfg.ini; an untrusted one is a failure.
//
// The SHA-256 is taken on a thread of its own while the data arrives: each piece read from the
// reply is written to the file and handed to the hashing thread as it is (shared, not copied).
// When the hashing falls more than kHashAheadBytes behind, reading pauses until it has caught
// up, so a slow hash never makes the data pile up in memory.
//
// Every failure is reported once through SgnDownloadError; AbortDownload is silent.
// Thread affinity: GUI thread (the thread that made it), which must run an event loop.
class CDownloadClient : public QObject
{
    Q_OBJECT

public:
    explicit CDownloadClient(QObject *parent = nullptr);
    ~CDownloadClient() override;

    // sha256 may be empty: the size is then the only check.
    void StartDownload(const QString &url, const QString &filePath, qint64 expectedSize,
                       const QString &sha256 = QString());
    void AbortDownload();
    bool isRunning() const { return !m_pReply.isNull(); }
    // The SHA-256 of the downloaded package, once it is complete.
    QString downloadedSha256() const { return m_strDigest; }
    qint64 downloadedSize() const { return m_iReceived; }

    // Seconds without any data after which the transfer fails; for tests.
    void setStallTimeout(int msec) { m_iStallTimeoutMs = msec; }

signals:
    void SgnDownloadError(const Update::UpdateError &error);
    // Bytes written to the file by one step.
    void SignalDownloadProgress(qint64 size);
    void SignalFinishDownload();

private slots:
    void OnHttpReadyRead();
    void OnFinishedDowndload();

private:
    void onMetaDataChanged();
    void onSslErrors(const QList<QSslError> &errors);
    void onHashCaughtUp();
    void onHashResult(int request, const QString &hex);
    // The end of a download whose every byte has arrived, once its digest is known.
    void finishDownload(const QString &digest);
    UpdateError replyError() const;
    void fail(const UpdateError &error);
    void closeReply();

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_pReply;
    std::unique_ptr<QSaveFile> m_pFile;
    Install::Sha256Worker m_hash;
    int m_iHashRequest = 0; // the digest asked for at the end; 0 while none is awaited
    QString m_strUrl;
    QString m_strFilePath;
    QString m_strSha256;
    QString m_strDigest; // of the complete download
    qint64 m_iExpectedSize = 0;
    qint64 m_iReceived = 0;
    qint64 m_iWrittenBack = 0; // of the received bytes, those the disk was asked to take
    qint64 m_iContentLength = -1; // as the server announced it; -1 without one
    int m_iStallTimeoutMs = 30000;
    QStringList m_listSslErrors;
    bool m_bFailed = false;
};

} // namespace Update
