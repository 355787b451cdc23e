// Writes the factory performances into a folder (assets/factory in the source tree):
//   make_factory_bank FOLDER
// With --report it also auditions each one as a user tries it and prints a table of its
// loudness, the peaks of a three- and a six-note chord, its DC and its energy below 20 Hz.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/patch_file.h"
#include "tools/factory_bank/audition.h"

namespace {

void printReport() {
    std::printf(
        "| performance | family | loudness LUFS | 3-note peak dBFS | 6-note peak dBFS "
        "| 6-note clipped | DC | below 20 Hz |\n|---|---|---|---|---|---|---|---|\n");
    for (int index = 0; index < factory::designCount(); ++index) {
        const factory::Design& design = factory::design(index);
        const factory::AuditionReport report = factory::auditionReport(index);
        std::printf("| %s | %s | %.1f | %.1f | %.1f | %.1f %% | %.4f | %.1f %% |\n", design.name,
                    design.family, report.audition.loudness, report.chordPeakDb, report.sixPeakDb,
                    100.0 * report.sixClipped, report.dc, 100.0 * report.lowShare);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool report = false;
    std::filesystem::path folder;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--report") {
            report = true;
        } else {
            folder = argument;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: make_factory_bank [--report] FOLDER\n");
        return 2;
    }
    auto contents = std::make_unique<formats::PatchContents>();
    for (int index = 0; index < factory::designCount(); ++index) {
        const factory::Design& design = factory::design(index);
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(factory::kAuditionRate);
        factory::buildDesign(index, *synth);
        formats::capturePatch(*synth, design.name, *contents);
        const std::filesystem::path path = folder / (std::string(design.fileStem) + ".kva");
        if (!formats::writePatchFile(path, *contents)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (report) printReport();
    return 0;
}
