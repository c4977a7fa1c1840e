#include "FostraPlugin.h"

FostraPlugin::FostraPlugin()
    : FostraVideoWallPlugin(QStringLiteral(KORVEL_DEMO_PLUGIN_VERSION))
{ }
