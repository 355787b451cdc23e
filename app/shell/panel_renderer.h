// The renderer the panel draws with. An accelerated one with vertical sync where the graphics
// hardware draws; where OpenGL itself is a software rasterizer (virtual machines, remote and
// virtual displays), SDL's own software renderer presenting through shared memory instead: it
// draws the same panel for a fraction of the processor time a rasterizer spends on it.
#pragma once

#include <SDL.h>

namespace app {

// A renderer named in SDL_RENDER_DRIVER is the user's choice and is taken as it is. Null when
// no renderer could be created.
SDL_Renderer* createPanelRenderer(SDL_Window* window);

// Whether an OpenGL renderer string names a rasterizer that runs on the processor.
bool isSoftwareRasterizer(const char* glRenderer);

}  // namespace app
