#include "CorrinPlugin.h"

CorrinPlugin::CorrinPlugin()
    : CorrinIntercomPlugin(QStringLiteral(KORVEL_DEMO_PLUGIN_VERSION))
{ }
