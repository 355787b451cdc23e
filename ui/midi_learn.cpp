// MIDI learn's state, its mappings and their file:
//
//   KELO_VA_MIDI_LEARN 1
//   CC 20 FILTER 0 0
//
// one line per controller: the controller number, then the knob as section name, row and index.
#include "ui/midi_learn.h"

#include <SDL.h>

#include <cstdlib>
#include <sstream>

#include "formats/atomic_file.h"
#include "formats/bounded_file.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// The parser wants the first line to equal this exactly, so changing it makes files already saved
// unreadable.
constexpr const char* kHeader = "KELO_VA_MIDI_LEARN 1";

// The file's name for a section and the limits for its row and index. Names must contain no
// spaces, since the parser splits its fields at white space.
struct SectionShape {
    const char* name;
    int rows;
    int controls;
};

// In the order of VaApp::Section.
constexpr SectionShape kSections[] = {
    {"LFO", 2, 4},     {"OSC", 2, 2},        {"UTILITY", 1, 4}, {"MIXER", 1, 4}, {"FILTER", 1, 5},
    {"AMP-ENV", 1, 4}, {"FILTER-ENV", 1, 4}, {"DELAY", 1, 5},   {"TEMPO", 1, 1},
};
constexpr int kSectionCount = static_cast<int>(sizeof kSections / sizeof kSections[0]);

// The match is exact, case included. The -1 for an unknown name is turned away by validControl.
int sectionByName(const std::string& name) {
    for (int section = 0; section < kSectionCount; ++section) {
        if (name == kSections[section].name) return section;
    }
    return -1;
}

}  // namespace

// Controllers 120 to 127 are MIDI channel mode messages, such as all notes off, and the sustain
// pedal keeps its own role.
bool MidiLearn::learnable(int controller) {
    return controller >= 0 && controller < 120 && controller != kSustainController;
}

// This check guards the later lookups in kSections. FILTER has one row of five controls, so row 0,
// index 4 passes and index 5 does not.
bool MidiLearn::validControl(const Control& control) {
    if (control.section < 0 || control.section >= kSectionCount) return false;
    const SectionShape& shape = kSections[control.section];
    return control.row >= 0 && control.row < shape.rows && control.index >= 0 &&
           control.index < shape.controls;
}

// Arming starts over from any stage and leaves the existing mappings alone.
void MidiLearn::arm() {
    current = Stage::WaitingForKnob;
}

void MidiLearn::cancel() {
    current = Stage::Off;
}

bool MidiLearn::chooseKnob(const Control& control) {
    if (current != Stage::WaitingForKnob || !validControl(control)) return false;
    target = control;
    current = Stage::WaitingForController;
    return true;
}

// Completes the sequence arm, chooseKnob, bind. A controller that can't be learned leaves the
// stage waiting, so the next one may still be bound.
bool MidiLearn::bind(int controller) {
    if (current != Stage::WaitingForController || !learnable(controller)) return false;
    // A knob keeps at most one controller: if CC 20 turned it and CC 21 is now bound, CC 20
    // becomes free. A controller that had another knob is simply overwritten below.
    for (int other = 0; other < kControllers; ++other) {
        if (bound[other] && controls[other] == target) bound[other] = false;
    }
    bound[controller] = true;
    controls[controller] = target;
    current = Stage::Off;
    return true;
}

// The pointer leads into this object's own table, so a later bind or parse can change what it
// shows.
const MidiLearn::Control* MidiLearn::controlFor(int controller) const {
    if (controller < 0 || controller >= kControllers || !bound[controller]) return nullptr;
    return &controls[controller];
}

int MidiLearn::mappingCount() const {
    int count = 0;
    for (bool taken : bound)
        count += taken;
    return count;
}

// Only the flags are reset; the stale controls are not read while their flag is off. The learning
// stage is unchanged, which is why pressMidiLearn also calls cancel.
void MidiLearn::clear() {
    bound.fill(false);
}

std::string MidiLearn::text() const {
    std::string text = std::string(kHeader) + "\n";
    for (int controller = 0; controller < kControllers; ++controller) {
        if (!bound[controller]) continue;
        const Control& control = controls[controller];
        // Indexing by section relies on bound controls having passed validControl, in chooseKnob
        // or in parse.
        text += "CC " + std::to_string(controller) + " " + kSections[control.section].name + " " +
                std::to_string(control.row) + " " + std::to_string(control.index) + "\n";
    }
    return text;
}

// Reads into local tables and replaces both members at the end, so a wrong header leaves the
// current mappings as they were. A header with no valid lines after it succeeds and empties them.
bool MidiLearn::parse(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return false;
    std::array<bool, kControllers> readBound{};
    std::array<Control, kControllers> readControls{};
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        std::string section;
        int controller = -1;
        Control control;
        if (!(fields >> key >> controller >> section >> control.row >> control.index) ||
            key != "CC" || !learnable(controller)) {
            // A malformed or unknown line is skipped without losing the rest of the file.
            continue;
        }
        control.section = sectionByName(section);
        if (!validControl(control)) continue;
        // The same rule as in bind: when two lines name one knob, the later line wins. A
        // controller listed twice also keeps its later knob.
        for (int other = 0; other < kControllers; ++other) {
            if (readBound[other] && readControls[other] == control) readBound[other] = false;
        }
        readBound[controller] = true;
        readControls[controller] = control;
    }
    bound = readBound;
    controls = readControls;
    return true;
}

// False means the file could not be read within the size limit or had the wrong header; the
// mappings are then unchanged.
bool MidiLearn::load(const fs::path& path) {
    std::string text;
    return formats::readBoundedFile(path, kMaxFileBytes, text) && parse(text);
}

// Written beside the file and renamed over it, so a crash never leaves half a file.
bool MidiLearn::save(const fs::path& path) const {
    return formats::replaceFileAtomically(path, text());
}

// The first usable place wins. XDG_CONFIG_HOME counts only as an absolute path, then come HOME,
// SDL's preference folder and finally a file in the working directory.
fs::path MidiLearn::filePath() {
    const fs::path leaf = fs::path("kelo-va") / "midi-learn.txt";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return fs::path(config) / leaf;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return fs::path(home) / ".config" / leaf;
    if (char* preferences = SDL_GetPrefPath("Kelo", "Kelo VA")) {
        fs::path path = fs::path(preferences) / "midi-learn.txt";
        SDL_free(preferences);
        return path;
    }
    return fs::path("kelo-va-midi-learn.txt");
}

}  // namespace ui
