// The panel's face with a knob turned towards the right and, where there is room, the title.
#include "app/shell/program_icon.h"

#include <algorithm>
#include <string>

#include "app/core/panel_names.h"

namespace app {

namespace {

constexpr SDL_Color kIconFace = {52, 66, 74, 255};
constexpr SDL_Color kIconEdge = {28, 36, 41, 255};

// A square with rounded corners, filled.
void fillRoundedSquare(SDL_Renderer* renderer, int x, int y, int side, int radius,
                       SDL_Color colour) {
    fillRect(renderer, {x + radius, y, side - 2 * radius, side}, colour);
    fillRect(renderer, {x, y + radius, side, side - 2 * radius}, colour);
    drawCircle(renderer, x + radius, y + radius, radius, colour, true);
    drawCircle(renderer, x + side - 1 - radius, y + radius, radius, colour, true);
    drawCircle(renderer, x + radius, y + side - 1 - radius, radius, colour, true);
    drawCircle(renderer, x + side - 1 - radius, y + side - 1 - radius, radius, colour, true);
}

}  // namespace

void drawProgramIcon(SDL_Renderer* renderer, int size) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const int margin = std::max(1, size / 32);
    const int side = size - 2 * margin;
    fillRoundedSquare(renderer, margin, margin, side, size / 6, kIconEdge);
    const int inset = std::max(1, size / 40);
    fillRoundedSquare(renderer, margin + inset, margin + inset, side - 2 * inset, size / 6 - inset,
                      kIconFace);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    const bool lettering = size >= 64;
    const int knobY = lettering ? size * 19 / 32 : size / 2;
    const int knobRadius = lettering ? size * 9 / 32 : size * 11 / 32;
    drawProceduralKnob(renderer, size / 2, knobY, knobRadius, 0.72f, kOrange, false);
    if (!lettering) return;
    const int textSize = std::max(14, size / 8 / 7 * 7);
    const std::string title = "KELO VA";
    const int width = styledTextWidth(renderer, title, textSize, StyledFont::Primary, false);
    drawStyledText(renderer, (size - width) / 2, size * 5 / 32, title, kOrange, textSize,
                   StyledFont::Primary, false);
}

SDL_Surface* createProgramIconSurface(int size) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    drawProgramIcon(renderer, size);
    SDL_RenderPresent(renderer);
    clearStyledTextCache(renderer);
    SDL_DestroyRenderer(renderer);
    return surface;
}

}  // namespace app
