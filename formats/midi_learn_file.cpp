// Writing and reading the MIDI learn file's text.
#include "formats/midi_learn_file.h"

#include <locale>
#include <sstream>

namespace formats {

namespace {

// The whole first line must equal this: a different number or a trailing carriage return makes
// parseMidiLearn refuse the text.
constexpr const char* kHeader = "KELO_VA_MIDI_LEARN 1";

// rows and controls (per row) are counts, so valid positions run from 0 to one less.
struct SectionShape {
    const char* name;
    int rows;
    int controls;
};

// In the panel's order of sections.
constexpr SectionShape kSections[] = {
    {"LFO", 2, 4},     {"OSC", 2, 2},        {"UTILITY", 1, 4}, {"MIXER", 1, 4}, {"FILTER", 1, 5},
    {"AMP-ENV", 1, 4}, {"FILTER-ENV", 1, 4}, {"DELAY", 1, 5},   {"TEMPO", 1, 1},
};
constexpr int kSectionCount = static_cast<int>(sizeof kSections / sizeof kSections[0]);

// The position in kSections is the section number held in LearnedControl, while the file stores
// the name. The -1 for an unknown name is turned down later by validLearnedControl.
int sectionByName(const std::string& name) {
    for (int section = 0; section < kSectionCount; ++section) {
        if (name == kSections[section].name) return section;
    }
    return -1;
}

}  // namespace

// parseMidiLearn also relies on this range to index the 128-entry arrays.
bool learnableController(int controller) {
    return controller >= 0 && controller < 120 && controller != kMidiSustainController;
}

bool validLearnedControl(const LearnedControl& control) {
    // The section has to be checked before it indexes the table. FILTER, section 4 with one row of
    // 5 controls, then accepts row 0 and index 0 to 4.
    if (control.section < 0 || control.section >= kSectionCount) return false;
    const SectionShape& shape = kSections[control.section];
    return control.row >= 0 && control.row < shape.rows && control.index >= 0 &&
           control.index < shape.controls;
}

std::string midiLearnText(const LearnedMappings& mappings) {
    std::string text = std::string(kHeader) + "\n";
    for (int controller = 0; controller < kMidiControllers; ++controller) {
        const LearnedControl& control = mappings.controls[controller];
        if (!mappings.bound[controller] || !validLearnedControl(control)) continue;
        text += "CC " + std::to_string(controller) + " " + kSections[control.section].name + " " +
                std::to_string(control.row) + " " + std::to_string(control.index) + "\n";
    }
    return text;
}

bool parseMidiLearn(const std::string& text, LearnedMappings& mappings) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return false;
    // Starts empty, so a successful reading replaces the earlier mappings rather than adding to
    // them.
    LearnedMappings read;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string key;
        std::string section;
        int controller = -1;
        LearnedControl control;
        // A blank or short line fails the extraction and is skipped; text after the fifth field is
        // ignored.
        if (!(fields >> key >> controller >> section >> control.row >> control.index) ||
            key != "CC" || !learnableController(controller)) {
            continue;
        }
        control.section = sectionByName(section);
        if (!validLearnedControl(control)) continue;
        // Frees the knob from its earlier controller: after "CC 20 FILTER 0 0" and "CC 21 FILTER 0
        // 0" just 21 is bound. The entry in controls stays behind, so bound must be tested before
        // it is used.
        for (int other = 0; other < kMidiControllers; ++other) {
            if (read.bound[other] && read.controls[other] == control) read.bound[other] = false;
        }
        read.bound[controller] = true;
        read.controls[controller] = control;
    }
    mappings = read;
    return true;
}

}  // namespace formats
