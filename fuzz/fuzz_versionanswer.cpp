// The client version service's answer: read into its fields, and the version texts turned
// into numbers, whatever the service sends. (The decision to start the updater ends other
// processes, and is left out.)
#include <UpdateClient/CUpdateClient.h>

#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::instance();
    const QByteArray answer(reinterpret_cast<const char *>(data), int(size));
    CUpdateClient::VersionAnswer fields;
    QString jsonError;
    if (CUpdateClient::readVersionAnswer(answer, &fields, &jsonError)
        == CUpdateClient::AnswerFault::None) {
        // Any number will do: only its comparison with the local one matters.
        volatile qlonglong numbers = CUpdateClient::versionNumber(fields.version)
            ^ CUpdateClient::versionNumber(fields.leastVersion);
        (void)numbers;
    } else {
        FUZZ_CHECK(fields.version.isEmpty(), "fields of an answer refused");
    }
    return 0;
}
