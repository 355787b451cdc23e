// Build step: writes manifest.ttl and the plugin's .ttl into the bundle folder.
// Usage: kelo_va_lv2_ttl BUNDLE_DIR BINARY_NAME MINOR MICRO
#include <cstdio>
#include <fstream>
#include <string>

#include "lv2/ttl_writer.h"

namespace {

bool writeFile(const std::string& path, void (*write)(std::ostream&, const plugin::BundleInfo&),
               const plugin::BundleInfo& info) {
    std::ofstream out(path, std::ios::trunc);
    write(out, info);
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s BUNDLE_DIR BINARY_NAME MINOR MICRO\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    plugin::BundleInfo info;
    info.binary = argv[2];
    info.pluginFile = "kelo_va.ttl";
    info.minorVersion = std::stoi(argv[3]);
    info.microVersion = std::stoi(argv[4]);
    if (!writeFile(folder + "/manifest.ttl", plugin::writeManifest, info) ||
        !writeFile(folder + "/" + info.pluginFile, plugin::writePluginDescription, info)) {
        std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
