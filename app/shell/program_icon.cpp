// The panel's face with a knob turned towards the right and, from 48 pixels up, the title. Below
// that the title would not be read, and the panel's knob (rims, knurling, a one-pixel pointer)
// would blur: a plainer knob with a light cap and a thick pointer takes its place.
#include "app/shell/program_icon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/panel_names.h"

namespace app {

namespace {

constexpr SDL_Color kIconFace = {52, 66, 74, 255};
constexpr SDL_Color kIconEdge = {28, 36, 41, 255};
constexpr float kKnobValue = 0.72f;
constexpr double kPi = 3.14159265358979323846;
// The smallest size that carries the title.
constexpr int kTitledSize = 48;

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

// The small sizes' knob: a dark body in a bright rim, a light cap and a pointer two pixels thick.
void drawPlainKnob(SDL_Renderer* renderer, int cx, int cy, int radius, int size) {
    if (size >= 24) drawCircle(renderer, cx + 1, cy + 1, radius + 1, {0, 0, 0, 120}, true);
    drawCircle(renderer, cx, cy, radius, {12, 12, 10, 255}, true);
    drawCircle(renderer, cx, cy, radius, {196, 92, 38, 255}, false);
    const int cap = radius - std::max(1, radius / 4);
    drawCircle(renderer, cx, cy, cap, {66, 76, 78, 255}, true);
    const double radians = knobAngle(kKnobValue) * kPi / 180.0;
    const int x = cx + static_cast<int>(std::lround(std::sin(radians) * cap));
    const int y = cy - static_cast<int>(std::lround(std::cos(radians) * cap));
    drawLine(renderer, cx, cy, x, y, kOrange);
    drawLine(renderer, cx, cy + 1, x, y + 1, kOrange);
}

}  // namespace

IconLayout iconLayout(int size) {
    IconLayout layout;
    const int margin = std::max(1, size / 32);
    layout.face = {margin, margin, size - 2 * margin, size - 2 * margin};
    layout.cornerRadius = size / 6;
    layout.title = size >= kTitledSize;
    if (layout.title) {
        // The largest glyph scale whose title keeps a border of the face's width around it.
        const int room = layout.face.w - 2 * std::max(1, size / 24);
        layout.titleScale = std::max(1, room / textWidth(kIconTitle, 1));
        const int width = textWidth(kIconTitle, layout.titleScale);
        layout.titleAt = {(size - width) / 2, size * 5 / 32};
        layout.knob = {size / 2, size * 19 / 32};
        layout.knobRadius = size * 9 / 32;
    } else {
        layout.knob = {size / 2, size / 2};
        layout.knobRadius = size * 11 / 32;
        layout.plainKnob = true;
    }
    return layout;
}

void drawProgramIcon(SDL_Renderer* renderer, int size) {
    const IconLayout layout = iconLayout(size);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const SDL_Rect& face = layout.face;
    fillRoundedSquare(renderer, face.x, face.y, face.w, layout.cornerRadius, kIconEdge);
    const int inset = std::max(1, size / 40);
    fillRoundedSquare(renderer, face.x + inset, face.y + inset, face.w - 2 * inset,
                      layout.cornerRadius - inset, kIconFace);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    if (layout.plainKnob) {
        drawPlainKnob(renderer, layout.knob.x, layout.knob.y, layout.knobRadius, size);
    } else {
        drawProceduralKnob(renderer, layout.knob.x, layout.knob.y, layout.knobRadius, kKnobValue,
                           kOrange, false);
    }
    if (!layout.title) return;
    drawText(renderer, layout.titleAt.x, layout.titleAt.y, kIconTitle, kOrange, layout.titleScale,
             static_cast<float>(layout.titleScale));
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
