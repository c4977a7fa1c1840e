#pragma once

#include "HttpResponseParser.h"
#include <Ostmark/ostmark_global.h>

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

class QNetworkCookieJar;
class QTcpSocket;

namespace Common {

// A POST with a small body, sent as one write on a connection with Nagle's algorithm off.
//
// Qt 5's HTTP stack writes a POST's header fields at once and its body only after a round trip
// through the thread that made the request: two segments. With Nagle's algorithm on, the second
// then waits for the server's acknowledgement of the first, and a server that delays its
// acknowledgements (40 ms on Linux, up to 200 ms on Windows) sends it only when its delay runs
// out. Every small POST on a kept-alive connection paid that delay. Here the request leaves in
// one piece and nothing holds it back.
//
// Network uses it for POSTs of at most kMaxBody bytes over http or https when no proxy applies
// (canCarry); everything else goes through QNetworkAccessManager. The reply behaves as Network
// reads a QNetworkReply: metaDataChanged when the status and header fields are in, readyRead
// for body bytes, finished at the end, HTTP statuses of 400 and above as the same errors, the
// transfer time-out of the request as OperationCanceledError. HTTPS trusts the request's
// SSL configuration and never ignores an error; the cookies of the thread's manager are sent
// and kept. A redirect is not followed: the reply ends with RedirectionTargetAttribute set and
// the request is the caller's to send again through the manager, which follows it.
//
// Connections are kept open between requests, per thread, host and trust, as Qt's are; one that
// turns out closed before any byte of the answer is replaced by a new one once.
//
// Thread affinity: the thread that made it, which must run an event loop.
class OSTMARK_EXPORT SmallPostReply : public QNetworkReply
{
    Q_OBJECT

public:
    static constexpr int kMaxBody = 64 * 1024; // bytes of a body it carries
    // An http or https request without user information, for which no proxy applies, whose
    // header fields are well-formed, with a body of at most kMaxBody bytes.
    static bool canCarry(const QNetworkRequest &request, const QByteArray &body);

    // Connections are reused for the same scheme, host, port and connectionKey (which names
    // the trust and the proxy setting they were made under).
    SmallPostReply(const QNetworkRequest &request, const QByteArray &body, QNetworkCookieJar *jar,
                   const QString &connectionKey, QObject *parent = nullptr);
    ~SmallPostReply() override;

    QByteArray body() const { return m_body; } // the request's body, as given
    // Ends the request at once with OperationCanceledError; the connection is closed.
    void abort() override;
    qint64 bytesAvailable() const override; // body bytes received and not read yet
    bool isSequential() const override { return true; } // as every network reply

protected:
    qint64 readData(char *data, qint64 maxSize) override; // the body, in order

private:
    void start();
    void connectSocket(QTcpSocket *socket, bool reused);
    void send();
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void onTimeout();
    void takeMetaData();
    void end(QNetworkReply::NetworkError error, const QString &text);
    QTcpSocket *releaseSocket();
    QByteArray requestBytes() const;

    QByteArray m_body;
    QPointer<QNetworkCookieJar> m_jar;
    QString m_strKey;
    QTcpSocket *m_pSocket = nullptr;
    bool m_bReused = false;
    bool m_bRetried = false;
    bool m_bAnswerStarted = false;
    bool m_bMetaDataTaken = false;
    bool m_bPeerClosed = false; // the server has closed the connection
    HttpResponseParser m_parser;
    QByteArray m_buffer; // body bytes not read yet
    QTimer m_transferTimer;
};

} // namespace Common
