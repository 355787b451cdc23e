// The program's icon, drawn by the panel's own drawing code: the window shows it, and the build
// writes it as the installed icon files, so both are the same picture.
#pragma once

#include <SDL.h>

namespace app {

// Draws the icon over the whole of a size × size renderer (transparent outside its rounded face).
void drawProgramIcon(SDL_Renderer* renderer, int size);

// The icon on a new RGBA surface (bytes in memory order, as PNG stores them), or null.
SDL_Surface* createProgramIconSurface(int size);

}  // namespace app
