// The one place the editor's whole frame is drawn from what it shows: the program's own panel,
// on its logical 1536 × 864 canvas.
#pragma once

#include <SDL.h>

#include <string>

#include "editor/editor_state.h"
#include "panel/panel_cache.h"
#include "panel/panel_view.h"

namespace editor {

// What the status screen says instead of the performance's name and MIDI, when not empty.
struct FrameNotes {
    std::string status;
    int heldParameter = -1;  // the knob under the pointer: its name and value are read out
    int selectedStep = 0;
    int sequencePage = 0;
    bool clearArmed = false;      // the clear safety waits for its second press
    std::uint32_t statusAge = 0;  // how long the status has shown, in milliseconds
    panel::InputLight inputLight = panel::InputLight::Off;
};

// The panel's view of what the editor shows: drawn, and what pointer gestures land on.
panel::PanelView panelView(const EditorState& state, const FrameNotes& notes);
// A whole frame, its fixed parts from the cache when it can serve them.
void drawFrame(SDL_Renderer* renderer, const panel::PanelView& view, panel::PanelCache& cache);

}  // namespace editor
