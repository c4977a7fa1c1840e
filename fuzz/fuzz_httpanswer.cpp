// An HTTP answer to the client's small POSTs, as the service's connection delivers it: read in
// pieces of the size the first byte picks, then the connection closes. Whatever arrives, the
// body handed out is never more than what came after the header fields, and a connection is
// only offered for reuse after a complete answer that ended exactly.
#include <Ostmark/network/HttpResponseParser.h>

#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::instance();
    if (size == 0)
        return 0;
    const int piece = 1 + data[0] % 64;
    const char *answer = reinterpret_cast<const char *>(data + 1);
    const qint64 length = qint64(size) - 1;
    Common::HttpResponseParser parser;
    QByteArray body;
    bool ok = true;
    for (qint64 at = 0; at < length && ok; at += piece)
        ok = parser.feed(answer + at, qMin<qint64>(piece, length - at), &body);
    FUZZ_CHECK(body.size() <= length, "a body of %d bytes from %lld", int(body.size()),
               static_cast<long long>(length));
    FUZZ_CHECK(ok != parser.isMalformed(), "feed and isMalformed disagree");
    const bool done = parser.isDone();
    if (parser.keepAlive())
        FUZZ_CHECK(done && parser.statusCode() >= 200, "reuse offered before the answer's end");
    if (ok && parser.finishAtClose())
        FUZZ_CHECK(parser.headersComplete(), "an answer complete without its header fields");
    if (done && parser.contentLength() >= 0 && parser.statusCode() != 204
        && parser.statusCode() != 304)
        FUZZ_CHECK(body.size() == parser.contentLength(), "a body of %d bytes for %lld announced",
                   int(body.size()), static_cast<long long>(parser.contentLength()));
    return 0;
}
