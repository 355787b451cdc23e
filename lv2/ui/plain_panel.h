// A plain drawing of the panel: a dark face, every knob a disc with a pointer at its value from
// 7 to 5 o'clock, the sequencer's run lamp and the page of steps playing.
#pragma once

#include <SDL.h>

#include "lv2/ui/editor_state.h"

namespace editor {

void drawPlainPanel(SDL_Renderer* renderer, const EditorState& state);

}  // namespace editor
