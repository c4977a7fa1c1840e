#include "AlboroPlugin.h"

AlboroPlugin::AlboroPlugin()
    : AlboroVideoPlugin(QStringLiteral(KORVEL_DEMO_PLUGIN_VERSION))
{ }
