#pragma once

#include <Ostmark/ostmark_global.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace Common {

// Reads one HTTP/1.x answer as its bytes arrive: the status line, the header fields, then the
// body as Content-Length, the chunked transfer coding or the end of the connection frame it.
// Interim answers (1xx) are skipped. Everything is bounded: a line longer than kMaxLineBytes,
// header fields beyond kMaxHeaderBytes in all, a length that is no decimal number, differing
// lengths, a transfer coding other than chunked or a malformed chunk end the answer as
// malformed; the body is handed out as it comes and never kept here.
//
// Any thread; no input or output of its own.
class OSTMARK_EXPORT HttpResponseParser
{
public:
    static constexpr int kMaxLineBytes = 8 * 1024; // of any line before the body
    static constexpr int kMaxHeaderBytes = 64 * 1024; // of all header fields and trailers

    // Reads the bytes received next and appends the body bytes among them to *body. False once
    // the answer is malformed (errorText says why); bytes after the answer's end are not read
    // and make the connection unfit for another request.
    bool feed(const char *data, qint64 size, QByteArray *body);
    // The connection has closed: true when that completes the answer (one framed by the close)
    // or it was complete already.
    bool finishAtClose();

    // The status line and header fields of the final answer are in.
    bool headersComplete() const
    {
        return m_iStatus >= 200 && m_state >= State::Body && m_state != State::Malformed;
    }
    bool isDone() const { return m_state == State::Done; } // the whole answer is in
    bool isMalformed() const { return m_state == State::Malformed; } // see errorText
    QString errorText() const { return m_strError; } // why the answer is malformed

    int statusCode() const { return m_iStatus; } // 0 before the status line
    QByteArray reasonPhrase() const { return m_reason; } // as sent, maybe empty
    // In the order received, names as sent.
    const QList<QPair<QByteArray, QByteArray>> &headerFields() const { return m_fields; }
    // The first field of that name, compared without case; empty when there is none.
    QByteArray headerField(const QByteArray &name) const;
    // The announced length of the body, or -1.
    qint64 contentLength() const { return m_iContentLength; }
    // The connection may carry another request once the answer is done.
    bool keepAlive() const;

private:
    enum class State {
        StatusLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Done,
        Malformed
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    bool fail(const QString &why);
    // Takes one line (without CR LF) from the input into *line; false when it has not ended yet.
    bool takeLine(const char *&data, const char *end, QByteArray *line);
    bool readStatusLine(const QByteArray &line);
    bool readHeaderLine(const QByteArray &line);
    bool startBody();
    bool readChunkSize(const QByteArray &line);

    State m_state = State::StatusLine;
    Framing m_framing = Framing::None;
    bool m_bHttp10 = false;
    bool m_bTrailingBytes = false;
    int m_iStatus = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_fields;
    qint64 m_iHeaderBytes = 0;
    qint64 m_iContentLength = -1;
    qint64 m_iRemaining = 0; // of the body or of the current chunk
    QByteArray m_line; // a line begun in an earlier piece
    QString m_strError;
};

} // namespace Common
