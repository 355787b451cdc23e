// libFuzzer target for the patch reader: any bytes must load what the rules allow or stop
// cleanly, without crashing, hanging or touching memory it should not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "audio/virtual_analog_synth.h"
#include "ui/patch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream check(text);
    if (ui::checkPatch(check) == ui::PatchReadResult::Loaded) {
        std::istringstream in(text);
        std::string name;
        ui::readPatch(in, *synth, name);
        std::ostringstream out;
        ui::writePatch(out, *synth, name);
    }
    std::istringstream preview(text);
    ui::readPatchName(preview);
    return 0;
}
