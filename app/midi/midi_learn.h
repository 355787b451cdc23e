// MIDI learn: arm it, turn a knob on the panel, move a controller, and from then on that
// controller turns that knob. One controller moves one knob and a knob has at most one learned
// controller; the channel does not matter, as for every other message. The mappings are kept in
// a small text file in the user's configuration folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "formats/midi_learn_file.h"

namespace app {

class MidiLearn {
public:
    // A panel control as the control surface addresses it: section (VaApp::Section), row, index.
    using Control = formats::LearnedControl;
    enum class Stage { Off, WaitingForKnob, WaitingForController };

    static constexpr int kControllers = formats::kMidiControllers;
    static constexpr int kSustainController = formats::kMidiSustainController;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // Controllers 0..119 except the sustain pedal; 120..127 are channel mode messages.
    static bool learnable(int controller);
    static bool validControl(const Control& control);

    Stage stage() const { return current; }
    void arm();
    void cancel();
    // The knob turned while waiting for one becomes the one to bind; false when not waiting.
    bool chooseKnob(const Control& control);
    const Control& chosen() const { return target; }
    // Binds the controller to the chosen knob, replacing what the controller or the knob had, and
    // ends learning; false when no knob waits or the controller cannot be learned.
    bool bind(int controller);

    // The knob a controller turns, or null.
    const Control* controlFor(int controller) const;
    int mappingCount() const;
    void clear();

    // The file's text, and reading it back (mappings that make no sense are skipped); parse
    // returns false for text that is not such a file and then leaves the mappings alone.
    std::string text() const;
    bool parse(const std::string& text);
    bool load(const std::filesystem::path& path);
    bool save(const std::filesystem::path& path) const;
    // Where the mappings are kept (filePath() until told otherwise: a session manager's folder
    // keeps its own), and saving them there.
    void keepIn(std::filesystem::path path) { keptIn = std::move(path); }
    const std::filesystem::path& file() const { return keptIn; }
    bool save() const { return save(keptIn); }
    // "midi-learn.txt" in "kelo-va" under XDG_CONFIG_HOME, else under HOME/.config, else in the
    // platform's preference folder.
    static std::filesystem::path filePath();

private:
    Stage current = Stage::Off;
    Control target;
    std::array<bool, kControllers> bound{};
    std::array<Control, kControllers> controls{};
    std::filesystem::path keptIn = filePath();
};

}  // namespace app
