// Writes the bundle's description: manifest.ttl (what the bundle holds, the presets among it) and
// the plugin's own .ttl (its ports, their names, ranges, defaults, scale points and panel
// sections, its features and state, the parameters it reports, its licence, maintainer and
// version).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lv2/factory_presets.h"

namespace lv2 {

struct BundleInfo {
    std::string binary;      // the shared object's file name inside the bundle
    std::string pluginFile;  // the plugin's .ttl file name
    int minorVersion = 0;
    int microVersion = 0;
    std::string version;  // the whole version, as the program and the other plugins tell it
    std::vector<FactoryPreset> presets;
    std::string presetFile;  // the presets' own .ttl file name
};

void writeManifest(std::ostream& out, const BundleInfo& info);
void writePluginDescription(std::ostream& out, const BundleInfo& info);

}  // namespace lv2
