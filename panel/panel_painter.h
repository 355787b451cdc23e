// Draws the panel from a PanelView with an SDL renderer: the whole frame, or the fixed or the
// moving layer of it, or a frame composed over the panel cache. It needs nothing but the renderer
// (a window's, or a software renderer on a surface) and the optional skin images; it keeps no
// state of its own, so one may be made for every frame.
#pragma once

#include <SDL.h>

#include <string>

#include "panel/panel_cache.h"
#include "panel/panel_view.h"

namespace panel {

// The three optional skin images; each one missing is drawn by a procedural replacement.
struct PanelSkin {
    SDL_Texture* panel = nullptr;   // the background, stretched over the canvas
    SDL_Texture* knob = nullptr;    // turned for every knob
    SDL_Texture* button = nullptr;  // stretched for every button face
};

class PanelPainter {
public:
    explicit PanelPainter(SDL_Renderer* renderer, PanelSkin skin = {});

    SDL_Renderer* renderer() const { return target; }
    const PanelSkin& skin() const { return images; }
    void setSkin(const PanelSkin& skin) { images = skin; }

    // A whole frame by default, on the 1536 × 864 logical canvas; the panel cache draws it as a
    // fixed and a moving layer.
    void draw(const PanelView& view, PanelLayer layer = PanelLayer::Whole);
    // The frame with the fixed layer from the cache when it can serve it, else drawn whole. The
    // window, when there is one, tells the cache its pixel format.
    void compose(const PanelView& view, PanelCache& cache, SDL_Window* window = nullptr);
    // What the cache's fixed layer depends on, for this view with this painter's skin.
    FixedLayerLook fixedLayerLook(const PanelView& view) const;

    // The widgets, for callers that draw one alone.
    void drawKnob(int cx, int cy, int radius, float value, SDL_Color colour, bool bipolar,
                  PanelLayer layer = PanelLayer::Whole);
    void drawButtonFace(SDL_Rect rect, const std::string& label, bool pressed, SDL_Color colour,
                        int startSize);
    void drawCenteredText(int x, int y, const std::string& text, SDL_Color colour, int size,
                          bool variant);

private:
    void drawBackground();
    void drawHeaderButtons(const PanelView& view);
    void drawTransport(const PanelView& view, PanelLayer layer);
    void drawControls(const PanelView& view, PanelLayer layer);
    void drawScreenAtmosphere(const SDL_Rect& rect, unsigned int seed, std::uint32_t tick);
    void drawStatusScreen(const PanelView& view);
    void drawInputLight(InputLight light);
    void drawSequencerScreen(const PanelView& view);
    void drawKnobLabel(int x, int y, const std::string& label, SDL_Color colour, int size);
    int labelWidth(const std::string& label, int size) const;

    SDL_Renderer* target;
    PanelSkin images;
};

}  // namespace panel
