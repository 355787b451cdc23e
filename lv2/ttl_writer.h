// Writes the bundle's description: manifest.ttl (what the bundle holds) and the plugin's own
// .ttl (its ports, their names, ranges, defaults and scale points, its features and state).
#pragma once

#include <ostream>
#include <string>

namespace plugin {

struct BundleInfo {
    std::string binary;      // the shared object's file name inside the bundle
    std::string pluginFile;  // the plugin's .ttl file name
    int minorVersion = 0;
    int microVersion = 0;
};

void writeManifest(std::ostream& out, const BundleInfo& info);
void writePluginDescription(std::ostream& out, const BundleInfo& info);

}  // namespace plugin
