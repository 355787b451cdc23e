// One frame of the window. Until the panel is drawn, a frame is the plain background; the page
// of the sequencer follows the playing step once per frame.
#include "ui/va_app.h"

namespace ui {

void VaApp::render() {
    {
        // The frame reads the engine under the lock and draws without it.
        const std::lock_guard<std::mutex> lock(appMutex);
        applyPageFollow();
    }
    SDL_SetRenderDrawColor(renderer, 3, 8, 11, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 52, 66, 74, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

}  // namespace ui
