// Build step: writes manifest.ttl, the plugin's .ttl, the editor's .ttl and the factory presets'
// .ttl into the bundle folder.
// Usage: kelo_va_lv2_ttl BUNDLE_DIR BINARY_NAME MINOR MICRO FACTORY_DIR EDITOR_BINARY_NAME VERSION
#include <cstdio>
#include <fstream>
#include <string>

#include "lv2/editor_description.h"
#include "lv2/factory_presets.h"
#include "lv2/ttl_writer.h"

namespace {

// Turns the command line into the bundle's four Turtle files. The file names are set once and used
// both inside the manifest and to open the files, so the references match what is on disk. Presets
// are loaded before any output is opened, so a preset that is refused leaves the bundle folder as
// it was. The exit code is 2 for a wrong argument count, 1 for a failed load or write and 0 once
// all four files are written.
template <typename Write>
bool writeFile(const std::string& path, Write write) {
    std::ofstream out(path, std::ios::trunc);
    write(out);
    // Closing flushes what is still buffered, so a disk that fills at the last write is noticed by
    // the test below, as is a failed open.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: %s BUNDLE_DIR BINARY_NAME MINOR MICRO FACTORY_DIR EDITOR_BINARY_NAME "
                     "VERSION\n",
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    lv2::BundleInfo info;
    info.binary = argv[2];
    info.pluginFile = "kelo_va.ttl";
    info.presetFile = "presets.ttl";
    const std::string editorBinary = argv[6];
    const std::string editorFile = "kelo_va_ui.ttl";
    info.minorVersion = std::stoi(argv[3]);
    info.microVersion = std::stoi(argv[4]);
    info.version = argv[7];
    std::string error;
    if (!lv2::loadFactoryPresets(argv[5], info.presets, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    // The first failure skips the remaining files; those already written stay in the folder.
    if (!writeFile(folder + "/manifest.ttl",
                   [&](std::ostream& out) {
                       lv2::writeManifest(out, info);
                       lv2::writeEditorManifest(out, editorBinary, editorFile);
                   }) ||
        !writeFile(folder + "/" + editorFile,
                   [&](std::ostream& out) { lv2::writeEditorDescription(out); }) ||
        !writeFile(folder + "/" + info.pluginFile,
                   [&](std::ostream& out) { lv2::writePluginDescription(out, info); }) ||
        !writeFile(folder + "/" + info.presetFile,
                   [&](std::ostream& out) { lv2::writePresetFile(out, info.presets); })) {
        std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
