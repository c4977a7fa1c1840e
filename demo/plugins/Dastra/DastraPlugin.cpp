#include "DastraPlugin.h"

DastraPlugin::DastraPlugin()
    : DastraMsgCenterPlugin(QStringLiteral(KORVEL_DEMO_PLUGIN_VERSION))
{ }
