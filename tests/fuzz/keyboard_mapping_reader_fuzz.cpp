// libFuzzer target for the Scala keyboard mapping reader: any bytes are refused, leaving the
// mapping as it was, or give a mapping that can be played, whose normalised text reads back to
// the same mapping, and whose keys all lie within their bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "formats/keyboard_mapping_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto tuning = std::make_unique<audio::Tuning>();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    audio::KeyboardMapping mapping;
    mapping.size = 5;
    std::string error;
    if (!formats::parseKeyboardMapping(text, mapping, error)) {
        if (error.empty() || mapping.size != 5 || mapping.referenceHz != 440.0) std::abort();
        return 0;
    }
    if (audio::mappingProblem(mapping) != nullptr) std::abort();
    audio::KeyboardMapping again;
    if (!formats::parseKeyboardMapping(formats::keyboardMappingText(mapping), again, error)) {
        std::abort();
    }
    if (again.size != mapping.size || again.firstKey != mapping.firstKey ||
        again.lastKey != mapping.lastKey || again.middleKey != mapping.middleKey ||
        again.referenceKey != mapping.referenceKey || again.referenceHz != mapping.referenceHz ||
        again.octaveDegree != mapping.octaveDegree ||
        !std::equal(mapping.degrees, mapping.degrees + mapping.size, again.degrees)) {
        std::abort();
    }
    tuning->set(nullptr, &mapping);
    for (int key = 0; key < audio::kTuningKeys; ++key) {
        const float note = tuning->keys.note[key];
        if (!(note >= audio::kLowestKeyNote && note <= audio::kHighestKeyNote)) std::abort();
    }
    return 0;
}
