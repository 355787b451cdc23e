// libFuzzer target for the patch reader: any bytes must load what the rules allow or stop
// cleanly, without crashing, hanging or touching memory it should not; what loads writes back,
// its tuning reading back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    static auto contents = std::make_unique<formats::PatchContents>();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    if (formats::parsePatch(in, *contents) == formats::PatchReadResult::Loaded) {
        std::string name;
        formats::applyPatch(*contents, *synth, name);
        formats::capturePatch(*synth, name, *contents);
        std::ostringstream out;
        formats::writePatch(out, *contents);
        // The tuning, which the reader takes whole or not at all, reads back as it was written.
        static auto again = std::make_unique<formats::PatchContents>();
        std::istringstream back(out.str());
        if (formats::parsePatch(back, *again) != formats::PatchReadResult::Loaded ||
            !audio::sameTuning(again->tuning, contents->tuning)) {
            std::abort();
        }
    }
    std::istringstream preview(text);
    formats::readPatchName(preview);
    return 0;
}
