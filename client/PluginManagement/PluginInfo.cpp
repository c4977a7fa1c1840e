#include "PluginInfo.h"

namespace {

// Function-local statics are initialised once, even when two threads get here together.
void registerTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<PluginInfo_t>("PluginInfo");
        qRegisterMetaType<QList<PluginInfo_t>>("QList<PluginInfo_t>");
        qRegisterMetaType<QMap<QString, PluginInfo_t>>("QMap<QString,PluginInfo_t>");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PluginInfo_t::PluginInfo_t()
{
    registerTypes();
}

bool PluginInfo_t::operator==(const PluginInfo_t &other) const
{
    return name == other.name && version == other.version && lowestVersion == other.lowestVersion
        && pcPackageFileName == other.pcPackageFileName && forceUpdate == other.forceUpdate;
}
