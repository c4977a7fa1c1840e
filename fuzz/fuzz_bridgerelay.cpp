// The relay of the channel bridge script: frames' hellos and the messages over their ports,
// run with the real script in a JavaScript engine. Only a hello with the relay key opens a
// port, and exactly the well-formed calls reach the channel, in order, each with the origin
// the browser gave.
#include "FuzzEnvironment.h"

#include <QFile>
#include <QHash>
#include <QJSEngine>

namespace {

QString sourceFile(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return QString::fromUtf8(file.readAll());
}

// The script runs in the engine's interpreter, which gives the fuzzer no coverage: what the
// run did (its trace of steps and outcomes, and pairs of them) counts instead.
constexpr int kTraceCounters = 1 << 14;
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t traceCounters[kTraceCounters];

void count(uint hash)
{
    uint8_t &counter = traceCounters[hash % kTraceCounters];
    if (counter < 255)
        ++counter;
}

struct Harness
{
    Harness()
    {
        QString bridge
            = sourceFile(KORVEL_SOURCE_DIR "/platform/ZoCefView/scripts/ZoCefChannelBridge.js");
        // A key the fuzzer can find in its dictionary.
        bridge.replace(QLatin1String("@RELAY_KEY@"), QLatin1String("fuzz-key"));
        QJSValue make = engine.evaluate(sourceFile(KORVEL_SOURCE_DIR "/fuzz/RelayHarness.js"));
        FUZZ_CHECK(make.isCallable(), "%s", qUtf8Printable(make.toString()));
        run = make.call({bridge, QStringLiteral("fuzz-key")});
        FUZZ_CHECK(run.isCallable(), "%s", qUtf8Printable(run.toString()));
    }

    FuzzEnvironment &environment = FuzzEnvironment::instance(); // before the engine
    QJSEngine engine;
    QJSValue run;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    const QJSValue result
        = harness.run.call({QString::fromUtf8(reinterpret_cast<const char *>(data), int(size))});
    FUZZ_CHECK(!result.isError(), "%s (line %d)\n%s", qUtf8Printable(result.toString()),
               result.property(QStringLiteral("lineNumber")).toInt(),
               qUtf8Printable(result.property(QStringLiteral("stack")).toString()));
    const int length = result.property(QStringLiteral("length")).toInt();
    uint previous = 0;
    for (int i = 0; i < length; ++i) {
        const uint hash = qHash(result.property(quint32(i)).toString());
        count(hash);
        count(hash * 31 + previous);
        previous = hash;
    }
    return 0;
}
