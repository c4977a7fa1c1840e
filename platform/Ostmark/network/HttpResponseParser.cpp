#include "HttpResponseParser.h"

#include <cstring>

namespace Common {

namespace {

bool isTokenChar(char c)
{
    // RFC 7230 tchar
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c && QByteArray("!#$%&'*+-.^_`|~").contains(c));
}

bool hasToken(const QByteArray &list, const char *token)
{
    for (const QByteArray &item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QByteArray HttpResponseParser::headerField(const QByteArray &name) const
{
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QByteArray();
}

bool HttpResponseParser::keepAlive() const
{
    if (m_state != State::Done || m_bTrailingBytes || m_framing == Framing::UntilClose)
        return false;
    bool close = m_bHttp10;
    for (const auto &field : m_fields) {
        if (field.first.compare("Connection", Qt::CaseInsensitive) != 0)
            continue;
        if (hasToken(field.second, "close"))
            return false;
        if (hasToken(field.second, "keep-alive"))
            close = false;
    }
    return !close;
}

bool HttpResponseParser::fail(const QString &why)
{
    m_state = State::Malformed;
    m_strError = why;
    m_line.clear();
    return false;
}

bool HttpResponseParser::takeLine(const char *&data, const char *end, QByteArray *line)
{
    const char *newline = static_cast<const char *>(memchr(data, '\n', size_t(end - data)));
    const qint64 taken = (newline ? newline : end) - data;
    if (m_line.size() + taken > kMaxLineBytes)
        return fail(
            QStringLiteral("a line of the answer is longer than %1 bytes").arg(kMaxLineBytes));
    m_line.append(data, int(taken));
    if (!newline) {
        data = end;
        return false;
    }
    data = newline + 1;
    *line = m_line;
    m_line.clear();
    if (line->endsWith('\r'))
        line->chop(1);
    return true;
}

bool HttpResponseParser::readStatusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK"; the reason phrase may be empty or missing.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || line.at(8) != ' '
        || (line.size() > 12 && line.at(12) != ' '))
        return fail(QStringLiteral("the answer has no HTTP/1.x status line"));
    const char minor = line.at(7);
    if (minor != '0' && minor != '1')
        return fail(QStringLiteral("the answer has no HTTP/1.x status line"));
    int status = 0;
    for (int i = 9; i < 12; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return fail(QStringLiteral("the status code is not a number"));
        status = status * 10 + (c - '0');
    }
    if (status < 100 || status > 599)
        return fail(QStringLiteral("status code %1 is out of range").arg(status));
    m_bHttp10 = minor == '0';
    m_iStatus = status;
    m_reason = line.mid(13);
    m_fields.clear();
    m_iHeaderBytes = 0;
    m_state = State::Headers;
    return true;
}

bool HttpResponseParser::readHeaderLine(const QByteArray &line)
{
    m_iHeaderBytes += line.size() + 2;
    if (m_iHeaderBytes > kMaxHeaderBytes)
        return fail(QStringLiteral("the header fields exceed %1 bytes").arg(kMaxHeaderBytes));
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return fail(QStringLiteral("a header line has no field name"));
    for (int i = 0; i < colon; ++i) {
        // Also refuses folded lines, which start with white space.
        if (!isTokenChar(line.at(i)))
            return fail(QStringLiteral("a header field name is malformed"));
    }
    m_fields.append({line.left(colon), line.mid(colon + 1).trimmed()});
    return true;
}

bool HttpResponseParser::startBody()
{
    if (m_iStatus == 204 || m_iStatus == 304) {
        m_framing = Framing::None;
        m_state = State::Done;
        return true;
    }
    QByteArray coding;
    int codings = 0;
    QByteArray length;
    for (const auto &field : m_fields) {
        if (field.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            coding = field.second;
            ++codings;
        } else if (field.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            if (!length.isNull() && field.second != length)
                return fail(QStringLiteral("the answer announces two different lengths"));
            length = field.second;
        }
    }
    if (codings > 0) {
        // Both would leave the body's end to whoever reads it: refused, not guessed.
        if (!length.isNull())
            return fail(QStringLiteral("the answer has both a length and a transfer coding"));
        if (codings > 1 || coding.trimmed().compare("chunked", Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("transfer coding \"%1\" is not supported")
                            .arg(QString::fromLatin1(coding.left(64))));
        m_framing = Framing::Chunked;
        m_state = State::ChunkSize;
        return true;
    }
    if (!length.isNull()) {
        bool ok = !length.isEmpty() && length.size() <= 18;
        for (const char c : length)
            ok = ok && c >= '0' && c <= '9';
        if (!ok)
            return fail(QStringLiteral("the announced length is not a number"));
        m_iContentLength = length.toLongLong();
        m_framing = Framing::Length;
        m_iRemaining = m_iContentLength;
        m_state = m_iRemaining == 0 ? State::Done : State::Body;
        return true;
    }
    m_framing = Framing::UntilClose;
    m_state = State::Body;
    return true;
}

bool HttpResponseParser::readChunkSize(const QByteArray &line)
{
    int end = 0;
    qint64 size = 0;
    while (end < line.size()) {
        const char c = line.at(end);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        if (end >= 15)
            return fail(QStringLiteral("a chunk is too large"));
        size = size * 16 + digit;
        ++end;
    }
    if (end == 0)
        return fail(QStringLiteral("a chunk has no size"));
    // What may follow the size: white space and chunk extensions, which are ignored.
    if (end < line.size() && line.at(end) != ';' && line.at(end) != ' ' && line.at(end) != '\t')
        return fail(QStringLiteral("a chunk size is malformed"));
    m_iRemaining = size;
    m_state = size == 0 ? State::Trailers : State::ChunkData;
    return true;
}

bool HttpResponseParser::feed(const char *data, qint64 size, QByteArray *body)
{
    const char *end = data + qMax<qint64>(size, 0);
    QByteArray line;
    while (true) {
        switch (m_state) {
        case State::Malformed:
            return false;
        case State::Done:
            if (data < end)
                m_bTrailingBytes = true;
            return true;
        case State::StatusLine:
            if (!takeLine(data, end, &line))
                return !isMalformed();
            // Empty lines before the status line are tolerated, as RFC 7230 allows.
            if (!line.isEmpty() && !readStatusLine(line))
                return false;
            break;
        case State::Headers:
            if (!takeLine(data, end, &line))
                return !isMalformed();
            if (!line.isEmpty()) {
                if (!readHeaderLine(line))
                    return false;
            } else if (m_iStatus >= 100 && m_iStatus < 200) {
                m_state = State::StatusLine; // an interim answer: the real one follows
            } else if (!startBody()) {
                return false;
            }
            break;
        case State::Body:
        case State::ChunkData: {
            if (data == end)
                return true;
            qint64 n = end - data;
            if (m_framing != Framing::UntilClose)
                n = qMin(n, m_iRemaining);
            body->append(data, int(n));
            data += n;
            if (m_framing == Framing::UntilClose)
                break;
            m_iRemaining -= n;
            if (m_iRemaining == 0)
                m_state = m_state == State::Body ? State::Done : State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            if (!takeLine(data, end, &line))
                return !isMalformed();
            if (!line.isEmpty())
                return fail(QStringLiteral("a chunk is longer than its size"));
            m_state = State::ChunkSize;
            break;
        case State::ChunkSize:
            if (!takeLine(data, end, &line))
                return !isMalformed();
            if (!readChunkSize(line))
                return false;
            break;
        case State::Trailers:
            if (!takeLine(data, end, &line))
                return !isMalformed();
            if (line.isEmpty()) {
                m_state = State::Done;
            } else {
                m_iHeaderBytes += line.size() + 2;
                if (m_iHeaderBytes > kMaxHeaderBytes)
                    return fail(
                        QStringLiteral("the header fields exceed %1 bytes").arg(kMaxHeaderBytes));
            }
            break;
        }
    }
}

bool HttpResponseParser::finishAtClose()
{
    if (m_state == State::Body && m_framing == Framing::UntilClose)
        m_state = State::Done;
    return m_state == State::Done;
}

} // namespace Common
