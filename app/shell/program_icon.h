// The program's icon, drawn by the panel's own drawing code: the window shows it, and the build
// writes it as the installed icon files, so both are the same picture. Each size is drawn for its
// size: from 48 pixels up the title above a knob, below that a knob alone, and at the smallest
// sizes a plainer knob with a thick pointer.
#pragma once

#include <SDL.h>

namespace app {

// Where the icon's parts lie at a size.
struct IconLayout {
    SDL_Rect face;         // the rounded face; transparent outside it, a margin all round
    int cornerRadius = 0;  // of the face's corners
    bool title = false;    // whether "KELO VA" is written
    SDL_Point titleAt{};   // its top-left corner
    int titleScale = 1;    // the font's glyph scale
    SDL_Point knob{};      // the knob's centre
    int knobRadius = 0;
    bool plainKnob = false;  // the small sizes' knob: body, cap and a thick pointer
};

inline constexpr const char* kIconTitle = "KELO VA";

IconLayout iconLayout(int size);

// Draws the icon over the whole of a size × size renderer (transparent outside its rounded face).
void drawProgramIcon(SDL_Renderer* renderer, int size);

// The icon on a new RGBA surface (bytes in memory order, as PNG stores them), or null.
SDL_Surface* createProgramIconSurface(int size);

}  // namespace app
