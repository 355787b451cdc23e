// The reference filter (area averaging) and the tile comparison of ink.
#include "tests/frame_likeness.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace likeness {

namespace {

// A tile keeps its lettering when the shown picture has at least this share of the reference's
// ink on the reference's ink pixels, and adds at most this share where the reference has none.
constexpr double kLeastKept = 0.70;
// Both limits still pass: compare fails a tile below 0.70 kept or above 0.45 added, so a share
// equal to its limit is accepted.
constexpr double kMostAdded = 0.45;
// A tile is judged when it holds (or the shown picture puts into it) as much ink as three canvas
// pixels of lettering standing 100 levels above their ground.
constexpr double kTileInk = 300.0;

// weights[k] belongs to source pixel first + k, so a span is one unbroken run of source pixels.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

// For each of count output pixels over a source of size pixels: the source pixels it covers and
// by how much (summing to 1).
std::vector<Span> coverage(int size, int count) {
    // Shrinking 3 pixels to 2 gives a step of 1.5: output 0 covers 0 to 1.5 and takes pixels 0 and
    // 1 with weights 0.67 and 0.33, output 1 takes pixels 1 and 2 with 0.33 and 0.67. Enlarging
    // works the same way: with 2 pixels to 4 each output lies inside one source pixel and gets a
    // single weight of 1.
    std::vector<Span> spans(count);
    const double step = double(size) / count;
    for (int i = 0; i < count; ++i) {
        const double from = i * step;
        const double to = (i + 1) * step;
        Span& span = spans[i];
        span.first = int(std::floor(from));
        // The test against size keeps a rounding error in the last output's end from naming a
        // pixel past the source.
        for (int s = span.first; s < size && s < to; ++s) {
            const double overlap = std::min(to, s + 1.0) - std::max(from, double(s));
            span.weights.push_back(float(overlap / step));
        }
    }
    return spans;
}

// The three weights sum to 1, so luma keeps the 0..255 range that inkLevel is given in. Alpha is
// ignored.
std::vector<float> luma(const Image& image) {
    std::vector<float> values(std::size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = image.at(x, y);
            values[std::size_t(y) * image.width + x] =
                0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
        }
    }
    return values;
}

// How far each pixel stands above the darkest pixel within radius of it.
std::vector<float> ink(const Image& image, int radius) {
    // The darkest pixel of a square window is found in two passes, first along each row and then
    // down the columns of those row minima. Each window holds its own pixel, so the result is
    // never negative: a stroke of 120 on a ground of 20 has ink 100, and a flat area has 0. At the
    // picture's edges the window is cut short.
    const std::vector<float> values = luma(image);
    const int w = image.width;
    const int h = image.height;
    // The passes need separate arrays, since lowering values in place would carry a dark pixel
    // further than radius.
    std::vector<float> across(values.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float least = values[std::size_t(y) * w + x];
            for (int dx = std::max(0, x - radius); dx <= std::min(w - 1, x + radius); ++dx)
                least = std::min(least, values[std::size_t(y) * w + dx]);
            across[std::size_t(y) * w + x] = least;
        }
    }
    std::vector<float> result(values.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float least = across[std::size_t(y) * w + x];
            for (int dy = std::max(0, y - radius); dy <= std::min(h - 1, y + radius); ++dy)
                least = std::min(least, across[std::size_t(dy) * w + x]);
            result[std::size_t(y) * w + x] = values[std::size_t(y) * w + x] - least;
        }
    }
    return result;
}

}  // namespace

// Canvas sides must be positive, as both are divisors. A 1500 x 800 canvas in a 1000 x 1000 output
// gets scale 0.667 and a place of 1000 x 533 at (0, 233).
Placement letterbox(int canvasWidth, int canvasHeight, int outputWidth, int outputHeight) {
    // As SDL's letterbox: the scale of the tighter side, the rest split around the canvas.
    const float scale =
        std::min(float(outputWidth) / canvasWidth, float(outputHeight) / canvasHeight);
    Placement place;
    // The small addition keeps a product that float rounding left just under a whole number from
    // losing a pixel to floor.
    place.width = int(std::floor(canvasWidth * scale + 0.001f));
    place.height = int(std::floor(canvasHeight * scale + 0.001f));
    // Integer halves put an odd spare pixel to the right or below: 467 spare rows become 233 above
    // and 234 below.
    place.x = (outputWidth - place.width) / 2;
    place.y = (outputHeight - place.height) / 2;
    return place;
}

Image areaAverage(const Image& canvas, const Placement& place, int outputWidth, int outputHeight) {
    Image out;
    out.width = outputWidth;
    out.height = outputHeight;
    out.rgba.assign(std::size_t(outputWidth) * outputHeight * 4, 0);
    // With alpha set here the bars are opaque black; the loops below write colour only.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    const std::vector<Span> columns = coverage(canvas.width, place.width);
    const std::vector<Span> rows = coverage(canvas.height, place.height);
    // Across first, into floats, then down.
    std::vector<float> across(std::size_t(place.width) * canvas.height * 3);
    for (int y = 0; y < canvas.height; ++y) {
        for (int i = 0; i < place.width; ++i) {
            float sum[3] = {};
            const Span& span = columns[i];
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const unsigned char* p = canvas.at(span.first + int(k), y);
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.weights[k] * p[c];
            }
            for (int c = 0; c < 3; ++c)
                across[(std::size_t(y) * place.width + i) * 3 + c] = sum[c];
        }
    }
    // Rounding to bytes waits until this second pass, so the error of the first is not rounded in.
    for (int j = 0; j < place.height; ++j) {
        const Span& span = rows[j];
        for (int i = 0; i < place.width; ++i) {
            float sum[3] = {};
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const float* p = &across[(std::size_t(span.first + int(k)) * place.width + i) * 3];
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.weights[k] * p[c];
            }
            const int x = place.x + i;
            const int y = place.y + j;
            // A placement may reach outside the output; its pixels there are dropped rather than
            // written out of bounds.
            if (x < 0 || y < 0 || x >= outputWidth || y >= outputHeight) continue;
            unsigned char* q = out.rgba.data() + 4 * (std::size_t(y) * outputWidth + x);
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<unsigned char>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
    return out;
}

// tileSize must be positive, or the tile loops never advance. The pictures are in output pixels
// while tiles and region are in canvas pixels, with scale, taken from the widths, leading from one
// to the other.
Verdict compare(const Image& reference, const Image& shown, const Placement& place, int canvasWidth,
                int canvasHeight, int tileSize, Placement region, float inkLevel) {
    // Mismatched sizes return this untouched verdict, whose zero tiles make passed() false.
    Verdict verdict;
    if (reference.width != shown.width || reference.height != shown.height || place.width <= 0)
        return verdict;
    const double scale = double(place.width) / canvasWidth;
    // Wide enough to reach past the widest stroke (three canvas pixels) to the background.
    const int radius = std::max(2, int(std::ceil(2.0 * scale)));
    const std::vector<float> wanted = ink(reference, radius);
    const std::vector<float> got = ink(shown, radius);
    if (region.width <= 0) region = {0, 0, canvasWidth, canvasHeight};
    verdict.leastKept = 1.0;
    double worstScore = 0.0;
    for (int ty = region.y; ty < region.y + region.height; ty += tileSize) {
        for (int tx = region.x; tx < region.x + region.width; tx += tileSize) {
            // A tile's end is computed just as its neighbour's start, so no output pixel is
            // counted twice or lost between tiles.
            const int x0 = place.x + int(std::floor(tx * scale));
            const int x1 = place.x + int(std::floor(std::min(tx + tileSize, canvasWidth) * scale));
            const int y0 = place.y + int(std::floor(ty * scale));
            const int y1 = place.y + int(std::floor(std::min(ty + tileSize, canvasHeight) * scale));
            double inked = 0.0;
            double kept = 0.0;
            double added = 0.0;
            for (int y = std::max(0, y0); y < std::min(y1, shown.height); ++y) {
                for (int x = std::max(0, x0); x < std::min(x1, shown.width); ++x) {
                    const std::size_t i = std::size_t(y) * shown.width + x;
                    const float r = wanted[i];
                    const float s = got[i];
                    // Taking the smaller value stops extra brightness on one pixel from making up
                    // for ink lost on another. With r = 100 and s = 70 the tile keeps 70; with r =
                    // 30 and s = 130 it keeps 30 and the other 100 counts as added.
                    if (r >= inkLevel) {
                        inked += r;
                        kept += std::min(r, s);
                    }
                    if (s >= inkLevel && s > r) added += s - r;
                }
            }
            // Ink grows with the area a stroke covers, hence the squared scale: 300 at full size,
            // 75 at half, 1200 at double.
            const double least = kTileInk * scale * scale;
            if (inked < least && added < least) continue;
            ++verdict.tiles;
            // A tile with too little reference ink is judged only on what was added, and the floor
            // under the divisor keeps that share from exploding: at scale 1, 310 added to 50 inked
            // gives 310 / 300 = 1.03.
            const double keptShare = inked >= least ? kept / inked : 1.0;
            const double addedShare = added / std::max(inked, least);
            verdict.leastKept = std::min(verdict.leastKept, keptShare);
            verdict.mostAdded = std::max(verdict.mostAdded, addedShare);
            const bool bad = keptShare < kLeastKept || addedShare > kMostAdded;
            verdict.failed += bad;
            // The score is how far a tile exceeds its worse limit, so keeping 0.60 scores at least
            // 0.10. It is negative for a passing tile, which is why the first judged tile is
            // recorded whatever its score.
            const double score = std::max(kLeastKept - keptShare, addedShare - kMostAdded);
            if (verdict.worst.empty() || score > worstScore) {
                worstScore = score;
                char where[96];
                std::snprintf(where, sizeof where, "tile at (%d, %d): kept %.2f, added %.2f", tx,
                              ty, keptShare, addedShare);
                verdict.worst = where;
            }
        }
    }
    return verdict;
}

bool savePng(const Image& image, const std::string& path) {
    // The zeroed struct is required by libpng's simplified API, which expects its opaque pointer
    // to be null before a write. The row stride passed below is in bytes, as the format has 8-bit
    // channels.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 4 * image.width,
                                   nullptr) != 0;
}

}  // namespace likeness
