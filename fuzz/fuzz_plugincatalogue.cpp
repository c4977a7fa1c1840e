// The catalogue of installed plugin packages, AppPlugin.json in the program folder, as a
// damaged disk or another program may leave it: a file that does not read leaves the
// catalogue as it was.
#include "FuzzEnvironment.h"

#include <PluginManagement/PluginInfoManager.h>

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::instance();
    PluginInfoManager *catalogue = PluginInfoManager::instance();
    QFile file(PluginInfoManager::filePath());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write");
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    catalogue->reset();
    QMap<QString, PluginInfo_t> infos;
    if (catalogue->getPluginInfos(infos) != 0)
        FUZZ_CHECK(infos.isEmpty(), "records from a catalogue refused");
    for (auto it = infos.cbegin(); it != infos.cend(); ++it)
        FUZZ_CHECK(it.key() == it->name, "a record under another name");
    return 0;
}
