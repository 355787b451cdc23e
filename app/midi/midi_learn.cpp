// MIDI learn's state and its mappings; their text is formats/midi_learn_file's.
#include "app/midi/midi_learn.h"

#include "app/files/program_files.h"
#include "formats/atomic_file.h"
#include "formats/bounded_file.h"
#include "formats/midi_learn_file.h"

namespace app {

namespace fs = std::filesystem;

bool MidiLearn::learnable(int controller) {
    return formats::learnableController(controller);
}

bool MidiLearn::validControl(const Control& control) {
    return formats::validLearnedControl(control);
}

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

bool MidiLearn::bind(int controller) {
    if (current != Stage::WaitingForController || !learnable(controller)) return false;
    for (int other = 0; other < kControllers; ++other) {
        if (bound[other] && controls[other] == target) bound[other] = false;
    }
    bound[controller] = true;
    controls[controller] = target;
    current = Stage::Off;
    return true;
}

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

void MidiLearn::clear() {
    bound.fill(false);
}

std::string MidiLearn::text() const {
    return formats::midiLearnText({bound, controls});
}

bool MidiLearn::parse(const std::string& text) {
    formats::LearnedMappings read;
    if (!formats::parseMidiLearn(text, read)) return false;
    bound = read.bound;
    controls = read.controls;
    return true;
}

// The file may lie in a session folder that others can write into: a link there is followed
// only when it is this user's own or root's.
bool MidiLearn::load(const fs::path& path) {
    fs::path resolved;
    std::string text;
    return formats::resolveLinks(path, resolved, formats::LinkTrust::OwnOrRoot) &&
           formats::readBoundedFile(resolved, kMaxFileBytes, text) && parse(text);
}

// Written beside the file and renamed over it, so a crash never leaves half a file.
bool MidiLearn::save(const fs::path& path) const {
    return formats::replaceFileAtomically(path, text(), formats::LinkTrust::OwnOrRoot);
}

fs::path MidiLearn::filePath() {
    return configFilePath("midi-learn.txt");
}

}  // namespace app
