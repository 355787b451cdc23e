// Chooses between the accelerated renderer and SDL's software one (see panel_renderer.h).
#include "app/shell/panel_renderer.h"

#include <cctype>
#include <string>

namespace app {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
using GlGetString = const unsigned char* (*)(unsigned);

// The OpenGL renderer string of the renderer's context, when it draws with OpenGL.
std::string glRendererOf(SDL_Renderer* renderer) {
    // Every early exit returns an empty string, which matches no marker in isSoftwareRasterizer,
    // so a renderer that can't be queried is kept as it is.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return {};
    const std::string name = info.name != nullptr ? info.name : "";
    // The prefix match takes in "opengl", "opengles" and "opengles2"; glGetString needs a current
    // context to answer.
    if (name.rfind("opengl", 0) != 0 || SDL_GL_GetCurrentContext() == nullptr) return {};
    const auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return {};
    const unsigned char* text = getString(kGlRenderer);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// Compares in lower case and by substring, so "Software Rasterizer" matches wherever it stands in
// the string; null counts as not software.
bool isSoftwareRasterizer(const char* glRenderer) {
    if (glRenderer == nullptr) return false;
    std::string lower = glRenderer;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* marker : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lower.find(marker) != std::string::npos) return true;
    }
    return false;
}

SDL_Renderer* createPanelRenderer(SDL_Window* window) {
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // An empty hint counts as unset, so the check below still runs.
    if (renderer != nullptr && (chosen == nullptr || *chosen == '\0')) {
        const std::string glRenderer = glRendererOf(renderer);
        if (isSoftwareRasterizer(glRenderer.c_str())) {
            SDL_LogDebug(
                SDL_LOG_CATEGORY_APPLICATION,
                "OpenGL draws on the processor (%s): the software renderer draws the panel",
                glRenderer.c_str());
            // SDL allows one renderer per window, so this one must go before the next is created.
            SDL_DestroyRenderer(renderer);
            // The window's surface is then presented through shared memory, not through the same
            // rasterizer again.
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
            // Created after the hint, which SDL reads when it sets up the window's surface.
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    // Reached with null when the accelerated renderer failed, or when the software one above did,
    // which is then tried once more.
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

}  // namespace app
