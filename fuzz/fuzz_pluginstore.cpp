// The app store's answer: the plugin list read from whatever the store sends.
#include "FuzzEnvironment.h"

#include <PluginManagement/PluginUpdater.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::instance();
    QMap<QString, PluginInfo_t> plugins;
    const bool read = PluginUpdater::readStoreAnswer(
        QByteArray(reinterpret_cast<const char *>(data), int(size)), &plugins);
    FUZZ_CHECK(read || plugins.isEmpty(), "plugins from an answer refused");
    for (auto it = plugins.cbegin(); it != plugins.cend(); ++it)
        FUZZ_CHECK(it.key() == it->name, "a plugin under another name");
    return 0;
}
