// libFuzzer target for the MIDI learn reader: any bytes are refused or give mappings that are
// all valid and that the writer's text gives back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/midi_learn_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    formats::LearnedMappings mappings;
    if (!formats::parseMidiLearn(text, mappings)) return 0;
    for (int controller = 0; controller < formats::kMidiControllers; ++controller) {
        if (!mappings.bound[controller]) continue;
        if (!formats::learnableController(controller) ||
            !formats::validLearnedControl(mappings.controls[controller])) {
            std::abort();
        }
    }
    formats::LearnedMappings again;
    if (!formats::parseMidiLearn(formats::midiLearnText(mappings), again)) std::abort();
    for (int controller = 0; controller < formats::kMidiControllers; ++controller) {
        if (again.bound[controller] != mappings.bound[controller]) std::abort();
        if (mappings.bound[controller] &&
            !(again.controls[controller] == mappings.controls[controller])) {
            std::abort();
        }
    }
    return 0;
}
