// The panel's unchanging parts (background, title, headings, labels, knob bodies, the filter
// display) drawn once into a texture the size of the renderer's output and copied under every
// frame, so that a frame draws only what can change on top of it.
#pragma once

#include <SDL.h>

namespace ui {

// Which parts of the panel a drawing call draws: all of it (a frame from scratch), only the parts
// that never change (into the cache), or only those that can (over the cache's copy). The moving
// parts never lie under a fixed part drawn after them, so both ways give the same pixels.
enum class PanelLayer { Whole, Fixed, Moving };

class PanelCache {
public:
    enum class Use {
        None,    // draw the whole frame from scratch
        Redraw,  // the renderer now draws into the cache: draw the fixed layer, then finishRedraw
        Copy,    // the cache holds the fixed layer: copyTo, then draw the moving layer
    };

    PanelCache() = default;
    PanelCache(const PanelCache&) = delete;
    PanelCache& operator=(const PanelCache&) = delete;

    // How the next frame on this renderer can use the cache. The fixed layer depends on the skin
    // images, so they are part of what the cache was drawn for. A renderer without target
    // textures, a texture that cannot be made, or a scale at which a cached copy would not give
    // the same pixels all mean None.
    Use prepare(SDL_Renderer* renderer, SDL_Window* window, const SDL_Texture* panelImage,
                const SDL_Texture* knobImage);
    // Points the renderer back at its output after the fixed layer was drawn into the cache.
    void finishRedraw(SDL_Renderer* renderer);
    // Copies the fixed layer over the whole output, pixel for pixel.
    void copyTo(SDL_Renderer* renderer);

    // The texture's contents were lost (render targets reset): draw them again.
    void invalidate() { drawn = false; }
    // Destroys the texture when it belongs to this renderer, which must still exist; otherwise
    // only forgets it (its renderer freed it or will free it).
    void release(SDL_Renderer* renderer);

    // A renderer drawing into a surface has no window to tell its pixel format: it is taken to
    // be this one.
    Uint32 offscreenFormat = SDL_PIXELFORMAT_ARGB8888;

private:
    // What the cached pixels were drawn for.
    struct Layout {
        SDL_Renderer* renderer = nullptr;
        Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
        int outputWidth = 0;
        int outputHeight = 0;
        int logicalWidth = 0;
        int logicalHeight = 0;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        int viewport[4] = {};
        const SDL_Texture* panelImage = nullptr;
        const SDL_Texture* knobImage = nullptr;
        bool operator==(const Layout&) const = default;
    };
    static bool measure(SDL_Renderer* renderer, Layout& layout);
    static bool exactAtScale(SDL_Renderer* renderer, float scaleX, float scaleY);

    SDL_Texture* texture = nullptr;
    Layout cached;       // the layout of the texture's contents
    bool drawn = false;  // whether the texture holds the fixed layer for that layout
    Layout refused;      // the last layout the cache could not serve: not tried again
    bool anyRefused = false;
};

}  // namespace ui
