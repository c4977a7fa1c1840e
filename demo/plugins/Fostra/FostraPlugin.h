#pragma once

#include "FostraVideoWallPlugin.h"

// The library's root object. Built once per packaged version: the metadata ("plugin.json"
// of the build) and KORVEL_DEMO_PLUGIN_VERSION name the package and its version.
class FostraPlugin : public FostraVideoWallPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AppPlugin_IAppPlugin_iid FILE "plugin.json")
    Q_INTERFACES(AppPlugin::IAppPlugin)

public:
    FostraPlugin();
};
