// The session services' answers: the P2P service configuration and the device play tokens,
// read from whatever the service sends. A refused answer yields nothing; a P2P configuration
// taken has a host.
#include <Ostmark/session/P2pServiceFetcher.h>
#include <Ostmark/session/PlayTokenRequest.h>

#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), int(size));
    P2pServiceConfig config;
    if (P2pServiceFetcher::parseAnswer(answer, &config))
        FUZZ_CHECK(config.bValid && !config.p2pServer.strHost.isEmpty(),
                   "a P2P answer without host");
    QVector<PlayTokenInfo> tokens;
    QString error;
    if (!PlayTokenRequest::parseAnswer(answer, &tokens, &error))
        FUZZ_CHECK(tokens.isEmpty() && !error.isEmpty(), "tokens from an answer refused");
    for (const PlayTokenInfo &token : qAsConst(tokens))
        FUZZ_CHECK(!token.strDeviceId.isEmpty(), "a token without a device");
    return 0;
}
