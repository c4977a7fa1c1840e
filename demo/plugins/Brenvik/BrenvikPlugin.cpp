#include "BrenvikPlugin.h"

BrenvikPlugin::BrenvikPlugin()
    : BrenvikDownloadPlugin(QStringLiteral(KORVEL_DEMO_PLUGIN_VERSION))
{ }
