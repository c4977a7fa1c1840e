#include "ElvanePlugin.h"

ElvanePlugin::ElvanePlugin()
    : ElvaneExportPlugin(QStringLiteral(KORVEL_DEMO_PLUGIN_VERSION))
{ }
