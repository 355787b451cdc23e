// Until the program's panel painter is a library of its own, the editor draws a plain panel:
// the knobs where the program has them, each pointing at its value.
#include "lv2/ui/panel_frame.h"

#include "lv2/ui/plain_panel.h"

namespace editor {

void drawFrame(SDL_Renderer* renderer, const EditorState& state) {
    drawPlainPanel(renderer, state);
}

}  // namespace editor
