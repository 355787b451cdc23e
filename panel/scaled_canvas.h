// The panel drawn for the pixels it lands on. At a whole-number scale of the canvas the renderer's
// own scaling is exact (every glyph pixel, line and cell becomes a whole block of pixels), so the
// frame is drawn straight onto the output. At any other scale each font pixel would be rounded on
// its own and glyphs break up (gaps, hollow strokes, pixels lost below 1×), so the frame is drawn
// into a texture at a whole multiple of the canvas instead and resized onto the output:
// - by the software renderer (whose pixels are at hand), by area averaging (area_resampler.h)
//   from the whole multiple just below the scale (1 for outputs below the canvas);
// - by a renderer on graphics hardware, with its linear filter from the whole multiple just above
//   the scale, halved first while the output is below half of it (a linear copy at exactly one
//   half averages each 2 × 2 block), so that no pixel is skipped.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "panel/area_resampler.h"

namespace panel {

// The colour around the canvas where the output's shape differs from the canvas's.
inline constexpr SDL_Color kBackdrop = {3, 8, 11, 255};

class ScaledCanvas {
public:
    ScaledCanvas() = default;
    ScaledCanvas(const ScaledCanvas&) = delete;
    ScaledCanvas& operator=(const ScaledCanvas&) = delete;

    // The whole multiple of the canvas a frame is drawn at for an output scale: for area
    // averaging the one at or below the scale, for a linear filter the one at or above it; never
    // below 1.
    static int multipleFor(float scale, bool averaged);
    // Whether the renderer's own scaling draws this scale exactly (a whole number from 1 up).
    static bool exactScale(float scale);

    // Before drawing a frame on a renderer whose logical size is the canvas: true when the frame
    // must be composed (the renderer now draws into the canvas texture, at the same logical size;
    // call finish() after drawing), false when it is drawn straight onto the output (a whole-number
    // scale, no logical size, a target already set, or no texture could be made). outputFormat is
    // the pixel format of the output (a window's, or a surface's), which the textures take so that
    // no copy converts.
    bool begin(SDL_Renderer* renderer, Uint32 outputFormat);
    // The texture frames are drawn into between begin() and finish(); null when none.
    SDL_Texture* canvas() const { return texture; }
    int multiple() const { return drawnMultiple; }
    bool averaged() const { return averaging; }
    // Points the renderer back at its output and puts the canvas onto it, resized.
    void finish(SDL_Renderer* renderer);
    // Destroys the textures when they belong to this renderer, which must still exist; otherwise
    // only forgets them (their renderer freed them or will).
    void release(SDL_Renderer* renderer);

private:
    // Halvings of the canvas for a linear filter; enough for 1/16 of it.
    static constexpr int kMostHalvings = 4;

    SDL_Texture* makeTexture(SDL_Renderer* renderer, int width, int height, int access);
    // Where the canvas lands on the output, in the output's pixels.
    SDL_Rect placement(SDL_Renderer* renderer) const;
    void finishAveraged(SDL_Renderer* renderer);
    void finishFiltered(SDL_Renderer* renderer);

    SDL_Renderer* owner = nullptr;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool averaging = false;  // the renderer is the software one
    int logicalWidth = 0;
    int logicalHeight = 0;
    float scale = 1.0f;  // of the output, for the frame being drawn

    SDL_Texture* texture = nullptr;
    int drawnMultiple = 0;  // the multiple the texture has
    int askedMultiple = 0;  // the multiple it was made for (a smaller one when that failed)
    // Linear filtering.
    SDL_Texture* halves[kMostHalvings] = {};
    int halvings = 0;  // how many of them the frame uses
    // Area averaging: the canvas's pixels read back (this frame's, and the last frame's to find
    // the rows that changed), and the resized picture.
    std::vector<std::uint8_t> canvasPixels;
    std::vector<std::uint8_t> shownPixels;
    AreaResampler resampler;
    std::vector<std::uint8_t> resizedPixels;
    SDL_Texture* resized = nullptr;
    bool resizedValid = false;  // resizedPixels and the texture hold the last frame
};

}  // namespace panel
