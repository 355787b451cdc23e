// One frame of the window. Until the panel is drawn, a frame is the plain background.
#include "ui/va_app.h"

namespace ui {

void VaApp::render() {
    SDL_SetRenderDrawColor(renderer, 3, 8, 11, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 52, 66, 74, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

}  // namespace ui
