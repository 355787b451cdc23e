// libFuzzer target for the session reader: any bytes are either a whole session, whose
// performance loads, writes back and reads again whole, or refused, without crashing, hanging or
// touching memory they should not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"
#include "formats/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    static auto contents = std::make_unique<formats::PatchContents>();
    const std::string text(reinterpret_cast<const char*>(data), size);
    int slot = -1;
    if (!formats::parseSession(text, *contents, slot)) return 0;
    if (slot < 0 || slot >= formats::kSessionSlots) std::abort();
    std::string name;
    formats::applyPatch(*contents, *synth, name);
    formats::capturePatch(*synth, name, *contents);
    std::ostringstream out;
    formats::writePatch(out, *contents);
    std::istringstream again(out.str());
    if (formats::parsePatch(again, *contents) != formats::PatchReadResult::Loaded) std::abort();
    return 0;
}
