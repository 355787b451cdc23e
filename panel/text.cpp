// The built-in bitmap font and the styled-text cache. One rectangle fill per lit glyph pixel.
#include "panel/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "panel/panel_painter.h"

namespace panel {

namespace {

// Draws text from a fixed table of 5 × 7 glyphs and measures it, with no font file or texture. A
// byte is looked up in the table, its rows are read as bits, and each lit bit becomes one filled
// rectangle in drawText. The styled functions turn a text size into a whole-number scale and
// remember widths per renderer, so a text must be measured and drawn with the same size to line
// up. The cache holds widths only, not pixels, so every draw fills its rectangles again. It grows
// with each new text until clearStyledTextCache drops that renderer's part.
struct Glyph {
    char character;
    std::uint8_t rows[7];  // five columns each, the leftmost in bit 4
};

// The font, row 1 at the top. Bytes without an entry draw the last glyph.
constexpr Glyph kGlyphs[] = {
    {' ', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}},
    {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100}},
    {'#', {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010}},
    {'%', {0b11001, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b10011}},
    {'(', {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010}},
    {')', {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000}},
    {'*', {0b00000, 0b10101, 0b01110, 0b11111, 0b01110, 0b10101, 0b00000}},
    {'+', {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00110, 0b00110}},
    {'/', {0b00001, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b10000}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11110, 0b00001, 0b00001, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b10000, 0b11110, 0b00001, 0b00001, 0b11110}},
    {'6', {0b01110, 0b10000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00001, 0b01110}},
    {':', {0b00000, 0b00110, 0b00110, 0b00000, 0b00110, 0b00110, 0b00000}},
    {'<', {0b00010, 0b00100, 0b01000, 0b10000, 0b01000, 0b00100, 0b00010}},
    {'=', {0b00000, 0b11111, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'>', {0b01000, 0b00100, 0b00010, 0b00001, 0b00010, 0b00100, 0b01000}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'[', {0b01110, 0b01000, 0b01000, 0b01000, 0b01000, 0b01000, 0b01110}},
    {']', {0b01110, 0b00010, 0b00010, 0b00010, 0b00010, 0b00010, 0b01110}},
    {'_', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111}},
    {'|', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    // fallback
    {0, {0b11111, 0b10001, 0b00101, 0b00010, 0b00100, 0b00000, 0b00100}},
};
// The count follows the table by itself, but the fallback must remain the last entry, as both the
// reference below and the search rely on that place.
constexpr int kGlyphCount = sizeof kGlyphs / sizeof kGlyphs[0];
const Glyph& kFallbackGlyph = kGlyphs[kGlyphCount - 1];

// Lower case is folded to upper, the only case the table holds. The search stops before the last
// entry and returns it when nothing matches. Lookup is by byte, so a two-byte UTF-8 character
// takes two fallback cells.
const Glyph& glyphFor(unsigned char byte) {
    const auto folded = static_cast<char>(std::toupper(byte));
    for (int i = 0; i + 1 < kGlyphCount; ++i) {
        if (kGlyphs[i].character == folded) return kGlyphs[i];
    }
    return kFallbackGlyph;
}

struct StyledTextEntry {
    int width = 0;
};

using TextCache = std::unordered_map<std::string, StyledTextEntry>;
// One cache per renderer, keyed by its address. There is no lock, so calls that reach it must not
// overlap between threads.
std::unordered_map<SDL_Renderer*, TextCache> gCaches;

// Finds the entry or measures the text and adds it. The text goes last in the key, so a '|' inside
// it can't be mistaken for a separator between the earlier fields. The reference survives later
// insertions, as unordered_map never moves its elements, but not clearStyledTextCache.
StyledTextEntry& cachedText(SDL_Renderer* renderer, const std::string& text, int size,
                            StyledFont font, bool variant) {
    TextCache& cache = gCaches[renderer];
    std::string key = std::to_string(size);
    key += '|';
    key += std::to_string(static_cast<int>(font));
    key += variant ? "|W|" : "|C|";
    key += text;
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    return cache.emplace(std::move(key), StyledTextEntry{textWidth(text, glyphScale(size))})
        .first->second;
}

}  // namespace

// Whole multiples of the 7-row glyph, rounded down: 14 to 20 give 2, 21 to 27 give 3, and anything
// smaller gives 1. Sizes 17 and 18 therefore look the same.
int glyphScale(int size) {
    return size >= 14 ? size / 7 : 1;
}

// A row outside 0 to 6 reads as blank instead of reaching past the glyph.
unsigned glyphRow(unsigned char byte, int row) {
    return row >= 0 && row < 7 ? glyphFor(byte).rows[row] : 0u;
}

// y is the top of the text. rowHeight is apart from scale so that glyphs can be stretched
// vertically, even by fractions. The renderer's draw colour is changed and not restored, also for
// an empty text.
void drawText(SDL_Renderer* renderer, int x, int y, const std::string& text, SDL_Color colour,
              int scale, float rowHeight) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    if (text.empty()) return;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Each character advances six columns: five of glyph and one of gap.
        const int left = x + 6 * scale * static_cast<int>(k);
        const Glyph& glyph = glyphFor(static_cast<unsigned char>(text[k]));
        for (int row = 0; row < 7; ++row) {
            // Both edges of a row are rounded and the height is their difference, so rows meet
            // without gaps or overlap. With rowHeight 1.5 the tops fall at 0, 2, 3, 5 and the
            // first heights are 2, 1, 2.
            const long top = std::lroundf(static_cast<float>(row) * rowHeight);
            long height = std::lroundf(static_cast<float>(row + 1) * rowHeight) - top;
            // Below one pixel per row the rounded edges can coincide; the minimum keeps such a row
            // visible, at the price of overlapping the next.
            if (height <= 0) height = 1;
            for (int column = 0; column < 5; ++column) {
                // Bit 4 is the leftmost column, so the mask moves right as column grows.
                if ((glyph.rows[row] & (0x10u >> column)) == 0) continue;
                const SDL_Rect pixel = {left + column * scale, y + static_cast<int>(top), scale,
                                        static_cast<int>(height)};
                SDL_RenderFillRect(renderer, &pixel);
            }
        }
    }
}

// The gap after the last character is not counted: three characters at scale 2 give 36 − 2 = 34.
// The advance of 6 must match drawText.
int textWidth(const std::string& text, int scale) {
    if (text.empty()) return 0;
    return 6 * scale * static_cast<int>(text.size()) - scale;
}

// The shadow goes first, one pixel down and right, so that the face covers all but its edge.
void drawReadableText(SDL_Renderer* renderer, int x, int y, const std::string& text,
                      SDL_Color colour, int scale, float rowHeight) {
    // The shadow's alpha follows the text's up to 170, so faded text doesn't keep a heavy shadow.
    const SDL_Color shadow = {0, 8, 9, std::min<Uint8>(colour.a, 170)};
    drawText(renderer, x + 1, y + 1, text, shadow, scale, rowHeight);
    // Lifts a channel by 8 percent plus 6 and stops at 255: 200 becomes 222, while 240 would reach
    // 265 and is capped. The cap comes before the narrowing cast, which would otherwise wrap to a
    // dark value.
    auto brighten = [](Uint8 channel) {
        return static_cast<Uint8>(std::min(255L, std::lround(channel * 1.08) + 6));
    };
    const SDL_Color face = {brighten(colour.r), brighten(colour.g), brighten(colour.b), colour.a};
    drawText(renderer, x, y, text, face, scale, rowHeight);
}

// font and variant enter only the cache key; the glyphs drawn depend on text, size and colour. A
// null renderer or an empty text draws nothing and adds no entry.
void drawStyledText(SDL_Renderer* renderer, int x, int y, const std::string& text, SDL_Color colour,
                    int size, StyledFont font, bool variant) {
    if (renderer == nullptr || text.empty()) return;
    cachedText(renderer, text, size, font, variant);
    const int scale = glyphScale(size);
    drawText(renderer, x, y, text, colour, scale, static_cast<float>(scale));
}

int styledTextWidth(SDL_Renderer* renderer, const std::string& text, int size, StyledFont font,
                    bool variant) {
    if (renderer == nullptr || text.empty()) return 0;
    const StyledTextEntry& entry = cachedText(renderer, text, size, font, variant);
    return entry.width > 0 ? entry.width : textWidth(text, glyphScale(size));
}

// Erasing a renderer that has no cache does nothing, so this can be called at any time.
void clearStyledTextCache(SDL_Renderer* renderer) {
    gCaches.erase(renderer);
}

// Uses find because operator[] would create an empty cache for a renderer that is merely asked
// about.
std::size_t styledTextCacheSize(SDL_Renderer* renderer) {
    const auto found = gCaches.find(renderer);
    return found == gCaches.end() ? 0 : found->second.size();
}

// x is the middle of the text, y its top. Four characters at size 14 are 46 pixels wide and start
// at x − 23; an odd width leaves the extra pixel on the right.
void PanelPainter::drawCenteredText(int x, int y, const std::string& text, SDL_Color colour,
                                    int size, bool variant) {
    const StyledFont font = variant ? StyledFont::Primary : StyledFont::Secondary;
    const int width = styledTextWidth(target, text, size, font, variant);
    drawStyledText(target, x - width / 2, y, text, colour, size, font, variant);
}

}  // namespace panel
