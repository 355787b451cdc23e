// The panel's view filled from what the plugin reported, drawn by the panel's painter. Its glass
// stands still (tick 0): a frame is drawn only when something shown changed.
#include "editor/panel_frame.h"

#include <cmath>

#include "panel/panel_painter.h"
#include "panel/panel_view.h"
#include "plugin/parameter_table.h"

namespace editor {

namespace {

// Only a to z change; every other byte passes through as it is, whatever the locale.
std::string upper(std::string text) {
    for (char& c : text)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return text;
}

const char* parameterName(int parameter) {
    return plugin::nameOf(static_cast<audio::VaParameter>(parameter));
}

}  // namespace

// Builds a fresh view from its two arguments alone, keeping nothing between calls.
panel::PanelView panelView(const EditorState& state, const FrameNotes& notes) {
    panel::PanelView view;
    for (int p = 0; p < audio::kParameterCount; ++p)
        view.parameters[p] = state.values[p];
    view.running = state.play.running;
    view.recording = state.play.recording();
    view.sequenceLength = state.play.length;
    view.currentStep = state.play.playingStep;
    view.sequencePage = notes.sequencePage;
    view.selectedStep = notes.selectedStep;
    view.clearArmed = notes.clearArmed;
    for (int s = 0; s < audio::kSequenceStepCount; ++s) {
        view.stepNotes[s] = state.play.notes[std::size_t(s)];
        view.stepLocks[s] = state.play.locks[std::size_t(s)];
    }
    view.tempo = state.play.tempo;
    view.motionLanes = state.play.motionLanes;
    // The host brings the MIDI.
    view.midiReady = true;
    view.midiInputEnabled = true;
    view.midiInputCount = 1;
    view.selectedMidiInput = 0;
    view.midiInputName = "HOST";
    view.sampleRate = state.sampleRate;
    // An empty text is what hides the status; the age is copied either way.
    view.statusShowing = !notes.status.empty();
    view.statusText = notes.status;
    view.statusAge = notes.statusAge;
    view.inputLight = notes.inputLight;
    // The default of -1 and ids past the last parameter fail here, which keeps the name lookup and
    // values[] in range and leaves the readout as a new view has it.
    if (notes.heldParameter >= 0 && notes.heldParameter < audio::kParameterCount) {
        view.readoutShowing = true;
        view.readoutLabel = upper(parameterName(notes.heldParameter));
        // Rounded to a whole percent: 0.256 reads as "26 %".
        view.readoutValue =
            std::to_string(std::lround(state.values[notes.heldParameter] * 100.0f)) + " %";
    }
    return view;
}

void drawFrame(SDL_Renderer* renderer, const panel::PanelView& view, panel::PanelCache& cache) {
    // The painter lives for one frame; what carries over to the next is in the caller's cache.
    panel::PanelPainter(renderer).compose(view, cache);
}

}  // namespace editor
