// How well a frame shown at some size keeps the lettering and lines of the panel drawn at 1×: the
// 1× frame is shrunk or enlarged to the shown size by averaging over each output pixel's area (the
// reference filter), and the two are compared tile by tile. In each tile of the panel the ink is
// how far each pixel stands out above the darkest pixel near it (lettering and lines are lighter
// than what lies behind them); a shown frame must keep most of the reference's ink in every tile
// (a glyph that lost pixels, or turned hollow or dotted, keeps too little) and add little of its
// own (a label smeared into a bar adds too much).
#pragma once

#include <string>
#include <vector>

namespace likeness {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // rows top to bottom, 4 bytes a pixel
    const unsigned char* at(int x, int y) const { return rgba.data() + 4 * (y * width + x); }
};

// Where the canvas lies in the shown picture (its letterbox place), in pixels.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The placement a renderer's letterboxed logical size gives a canvas in an output.
Placement letterbox(int canvasWidth, int canvasHeight, int outputWidth, int outputHeight);

// The canvas averaged over the area of each output pixel inside the placement (outside it the
// result is black), in a picture of the output's size.
Image areaAverage(const Image& canvas, const Placement& place, int outputWidth, int outputHeight);

struct Verdict {
    int tiles = 0;         // tiles with ink in the reference
    int failed = 0;        // of them, how many lost or added too much
    double leastKept = 1;  // the smallest share of the reference's ink kept in a tile
    double mostAdded = 0;  // the largest share added
    std::string worst;     // where the worst tile lies, in canvas pixels
    bool passed() const { return tiles > 0 && failed == 0; }
};

// Compares a shown picture with the reference inside the placement, in tiles of tileSize canvas
// pixels. region limits the comparison to a part of the canvas (canvas pixels; empty for all).
// A pixel counts as ink where it stands inkLevel (in luma levels, 0..255) above its surroundings.
Verdict compare(const Image& reference, const Image& shown, const Placement& place, int canvasWidth,
                int canvasHeight, int tileSize = 8, Placement region = {}, float inkLevel = 24.0f);

bool savePng(const Image& image, const std::string& path);

}  // namespace likeness
