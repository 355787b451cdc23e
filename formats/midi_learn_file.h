// The MIDI learn file's text:
//
//   KELO_VA_MIDI_LEARN 1
//   CC 20 FILTER 0 0
//
// one line per controller: the controller number, then the panel knob it turns as section name,
// row and index. One controller turns one knob and a knob has at most one controller.
#pragma once

#include <array>
#include <string>

namespace formats {

inline constexpr int kMidiControllers = 128;
inline constexpr int kMidiSustainController = 64;

// A panel control as the control surface addresses it: section (in the panel's order), row,
// index.
struct LearnedControl {
    int section = 0;
    int row = 0;
    int index = 0;
    bool operator==(const LearnedControl&) const = default;
};

struct LearnedMappings {
    std::array<bool, kMidiControllers> bound{};
    std::array<LearnedControl, kMidiControllers> controls{};
};

// Controllers 0..119 except the sustain pedal; 120..127 are channel mode messages.
bool learnableController(int controller);
bool validLearnedControl(const LearnedControl& control);

std::string midiLearnText(const LearnedMappings& mappings);
// Reads the text: false for text that is not such a file (mappings then untouched); lines that
// make no sense are skipped, and a later line for a knob replaces an earlier one.
bool parseMidiLearn(const std::string& text, LearnedMappings& mappings);

}  // namespace formats
