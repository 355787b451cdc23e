// The one place the editor's whole frame is drawn from what it shows, on the panel's logical
// 1536 × 864 canvas.
#pragma once

#include <SDL.h>

#include "lv2/ui/editor_state.h"

namespace editor {

void drawFrame(SDL_Renderer* renderer, const EditorState& state);

}  // namespace editor
