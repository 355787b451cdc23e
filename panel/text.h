// Lettering: one built-in 5 × 7 bitmap font drawn with filled rectangles, its metrics, and the
// styled-text layer every panel and screen caller goes through.
#pragma once

#include <SDL.h>

#include <string>

namespace panel {

// Both fonts draw identically; the choice only takes part in the styled-text cache key.
enum class StyledFont { Primary = 0, Secondary = 1 };

// The glyph scale of a nominal size: size / 7 from 14 up, else 1.
int glyphScale(int size);

// Draws with the top-left corner at (x, y); scale is one glyph column's width in pixels,
// rowHeight one glyph row's height (may be fractional).
void drawText(SDL_Renderer* renderer, int x, int y, const std::string& text, SDL_Color colour,
              int scale, float rowHeight);
int textWidth(const std::string& text, int scale);
// drawText with a dark drop shadow and a slightly brightened face.
void drawReadableText(SDL_Renderer* renderer, int x, int y, const std::string& text,
                      SDL_Color colour, int scale, float rowHeight);

void drawStyledText(SDL_Renderer* renderer, int x, int y, const std::string& text, SDL_Color colour,
                    int size, StyledFont font, bool variant);
int styledTextWidth(SDL_Renderer* renderer, const std::string& text, int size, StyledFont font,
                    bool variant);
void clearStyledTextCache(SDL_Renderer* renderer);

// How many entries the styled-text cache holds for a renderer.
std::size_t styledTextCacheSize(SDL_Renderer* renderer);

// The lit columns of a byte's glyph row (bit 4 is the leftmost column), for tests and drawing.
unsigned glyphRow(unsigned char byte, int row);

}  // namespace panel
