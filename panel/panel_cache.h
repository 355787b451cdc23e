// The panel's parts that change seldom or never (background, title, headings, labels, knob bodies,
// the filter display, the buttons) drawn once into a texture the size of the renderer's output and
// copied under every frame, so that a frame draws only what moves on top of it.
#pragma once

#include <SDL.h>

#include "panel/screen_dialog.h"

namespace panel {

// Which parts of the panel a drawing call draws: all of it (a frame from scratch), only the fixed
// parts (into the cache), or only the moving ones (over the cache's copy). The moving parts never
// lie under a fixed part drawn after them, so both ways give the same pixels.
enum class PanelLayer { Whole, Fixed, Moving };

// Everything besides the output that the fixed layer's pixels depend on: the skin images, and the
// state the buttons show (they are drawn with the fixed layer, as they change only when pressed).
struct FixedLayerLook {
    const SDL_Texture* panelImage = nullptr;
    const SDL_Texture* knobImage = nullptr;
    const SDL_Texture* buttonImage = nullptr;
    ScreenDialog screenDialog = ScreenDialog::Home;
    int pendingAction = 0;
    bool exportRecording = false;
    bool exportHeld = false;
    bool running = false;
    bool recording = false;
    bool clearArmed = false;
    bool operator==(const FixedLayerLook&) const = default;
};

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

    // How the next frame on this renderer, with a fixed layer of this look, can use the cache.
    // A renderer without target textures, a texture that cannot be made, a scale at which a
    // cached copy would not give the same pixels, or a target other than the one declared with
    // drawInto all mean None.
    Use prepare(SDL_Renderer* renderer, SDL_Window* window, const FixedLayerLook& look);
    // Frames are drawn into this target texture (a canvas that is then copied onto the output),
    // or, with null, onto the renderer's output itself.
    void drawInto(SDL_Texture* target) { frameTarget = target; }
    // What the last prepare answered.
    Use lastUse() const { return answered; }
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
        bool operator==(const Layout&) const = default;
    };
    static bool measure(SDL_Renderer* renderer, Layout& layout);
    static bool exactAtScale(SDL_Renderer* renderer, float scaleX, float scaleY);
    void backToFrameTarget(SDL_Renderer* renderer);

    SDL_Texture* texture = nullptr;
    SDL_Texture* frameTarget = nullptr;  // where frames are drawn, null for the output
    Layout cached;                       // the layout of the texture's contents
    FixedLayerLook look;                 // and what they show
    bool drawn = false;  // whether the texture holds the fixed layer for that layout and look
    Layout refused;      // the last layout the cache could not serve: not tried again
    bool anyRefused = false;
    Use answered = Use::None;
};

}  // namespace panel
