// Panel widgets: circles, rotary knobs (the knob image rotated, or a procedural knob) and button
// faces (the button image stretched, or a plain face), each with its indicator and label.
#include "panel/widgets.h"

#include <algorithm>
#include <cmath>

#include "panel/palette.h"
#include "panel/panel_painter.h"
#include "panel/text.h"

namespace panel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The parts of the images that are shown, in image pixels; artwork laid out differently needs
// these changed. The knob's part is square, so that it turns in place.
constexpr SDL_Rect kKnobImageSource = {24, 24, 464, 464};
constexpr SDL_Rect kButtonImageSource = {150, 140, 680, 1350};

// A line in the current colour; one of no length as its one pixel, which a renderer scaling by a
// whole number would otherwise leave out.
void drawSpan(SDL_Renderer* renderer, int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) {
        SDL_RenderDrawPoint(renderer, x1, y1);
    } else {
        SDL_RenderDrawLine(renderer, x1, y1, x2, y2);
    }
}

}  // namespace

// The colour stays set on the renderer, and drawSpan, drawCircle's points and the rectangle calls
// draw with whatever was set last.
void setDrawColour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

void drawLine(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, SDL_Color colour) {
    setDrawColour(renderer, colour);
    drawSpan(renderer, x1, y1, x2, y2);
}

void fillRect(SDL_Renderer* renderer, SDL_Rect rect, SDL_Color colour) {
    setDrawColour(renderer, colour);
    SDL_RenderFillRect(renderer, &rect);
}

// A filled circle is one span per row, an outline is the midpoint circle walked through one eighth
// and mirrored. A negative radius draws nothing, yet the renderer's colour has changed by then;
// radius 0 marks just the centre pixel.
void drawCircle(SDL_Renderer* renderer, int cx, int cy, int radius, SDL_Color colour, bool filled) {
    setDrawColour(renderer, colour);
    if (radius < 0) return;
    if (filled) {
        for (int dy = -radius; dy <= radius; ++dy) {
            // Half-width by Pythagoras, rounded down: radius 6 at dy 4 gives sqrt(20), so 4 and a
            // row of 9 pixels. At the top and bottom rows it is 0.
            const int half = static_cast<int>(std::sqrt(double(radius * radius - dy * dy)));
            drawSpan(renderer, cx - half, cy + dy, cx + half, cy + dy);
        }
        return;
    }
    int x = 0;
    int y = radius;
    // d tells whether y steps inward as x advances, using integers alone. Radius 3 visits (0, 3),
    // (1, 3) and (2, 2) and stops once x passes y, beyond which the mirrored points would repeat.
    int d = 1 - radius;
    while (true) {
        const SDL_Point points[8] = {{cx + y, cy + x}, {cx - y, cy + x}, {cx + y, cy - x},
                                     {cx - y, cy - x}, {cx + x, cy + y}, {cx - x, cy + y},
                                     {cx + x, cy - y}, {cx - x, cy - y}};
        SDL_RenderDrawPoints(renderer, points, 8);
        ++x;
        if (d > 0) {
            --y;
            if (x > y) break;
            d += 2 * (x - y) + 1;
        } else {
            if (x > y) break;
            d += 2 * x + 1;
        }
    }
}

// Degrees clockwise from straight up: 0 gives -140, 0.25 gives -70, 0.5 gives 0 and 1 gives 140,
// leaving a gap of 80 degrees at the bottom.
double knobAngle(float value) {
    return static_cast<double>(std::clamp(value, 0.0f, 1.0f)) * 280.0 - 140.0;
}

void PanelPainter::drawKnob(int cx, int cy, int radius, float value, SDL_Color colour, bool bipolar,
                            PanelLayer layer) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (images.knob != nullptr) {
        if (layer == PanelLayer::Fixed) return;  // the image turns as a whole
        const double angle = knobAngle(v);
        const SDL_Rect area = {cx - radius, cy - radius, 2 * radius, 2 * radius};
        SDL_RenderCopyEx(target, images.knob, &kKnobImageSource, &area, angle, nullptr,
                         SDL_FLIP_NONE);
        if (bipolar) {
            // The centre mark is drawn after the image and does not turn with it; it goes amber
            // for values between about 0.494 and 0.506.
            const SDL_Color mark =
                std::fabs(v - 0.5f) < 0.006f ? withAlpha(kAmber, 210) : withAlpha(colour, 210);
            drawLine(target, cx, cy - radius - 3, cx, cy - radius + 2, mark);
        }
        return;
    }
    drawProceduralKnob(target, cx, cy, radius, v, colour, bipolar, layer);
}

// Draws the knob in two halves: Fixed covers shadow, body, cap and ticks, Moving the pointer, hub
// and centre mark; another layer value draws both. The fixed parts use neither value nor colour,
// so they stay right when the value changes, and Fixed followed by Moving gives the same order as
// both at once.
void drawProceduralKnob(SDL_Renderer* renderer, int cx, int cy, int radius, float value,
                        SDL_Color colour, bool bipolar, PanelLayer layer) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    const double angle = knobAngle(v);
    const bool fixedParts = layer != PanelLayer::Moving;
    const bool movingParts = layer != PanelLayer::Fixed;
    const int ri = std::max(radius - 2, 8);
    if (fixedParts) {
        drawCircle(renderer, cx + 3, cy + 4, radius + 1, {0, 0, 0, 145}, true);
        drawCircle(renderer, cx, cy, radius, {12, 12, 10, 255}, true);
        drawCircle(renderer, cx, cy, radius, {176, 91, 39, 235}, false);
        drawCircle(renderer, cx, cy, radius - 2, {76, 57, 39, 235}, false);
        // The cap: light at the top, dark at the bottom.
        for (int dy = -ri; dy <= ri; ++dy) {
            const int half = static_cast<int>(std::sqrt(double(ri * ri - dy * dy)));
            // One row at a time, since the shade changes with dy: 50 at the top and 22 at the
            // bottom for ri 28, held to 18..56 on large knobs.
            const int shade = std::clamp(36 - dy / 2, 18, 56);
            drawLine(renderer, cx - half, cy + dy, cx + half, cy + dy,
                     {Uint8(shade), Uint8(shade + 5), Uint8(shade + 6), 255});
        }
        drawCircle(renderer, cx, cy, ri, {104, 119, 111, 155}, false);
        drawCircle(renderer, cx, cy, std::max(ri - 4, 5), {8, 14, 15, 160}, false);
        for (int k = 0; k < 24; ++k) {
            const double theta = 2.0 * kPi * k / 24.0;
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            drawLine(renderer, cx + int(std::lround((ri - 3) * c)),
                     cy + int(std::lround((ri - 3) * s)), cx + int(std::lround((ri - 1) * c)),
                     cy + int(std::lround((ri - 1) * s)), {5, 8, 8, 175});
        }
    }
    if (!movingParts) return;
    // The pointer, and the hub and centre mark drawn over it.
    const double radians = angle * kPi / 180.0;
    // The angle counts from straight up, so sin gives x, and cos is subtracted since y grows
    // downwards. At value 1 and ri 28 the tip lies 14 right of and 17 below the centre.
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const int x1 = cx + int(std::lround(s * ri * 0.26));
    const int y1 = cy - int(std::lround(c * ri * 0.26));
    const int x2 = cx + int(std::lround(s * ri * 0.78));
    const int y2 = cy - int(std::lround(c * ri * 0.78));
    for (int shift = -1; shift <= 1; ++shift) {
        drawLine(renderer, x1 + shift, y1, x2 + shift, y2, {3, 6, 6, 240});
    }
    drawLine(renderer, x1, y1, x2, y2, withAlpha(bipolar && v < 0.5f ? kPink : colour, 250));
    const int hub = radius >= 30 ? radius / 10 : 2;
    drawCircle(renderer, cx, cy, hub, {5, 8, 8, 255}, true);
    drawCircle(renderer, cx, cy, hub, {91, 82, 57, 235}, false);
    if (bipolar) drawLine(renderer, cx, cy - radius + 2, cx, cy - radius + 7, {243, 183, 82, 220});
}

void PanelPainter::drawButtonFace(SDL_Rect rect, const std::string& label, bool pressed,
                                  SDL_Color colour, int startSize) {
    const int inset = rect.w >= 60 ? 14 : 10;
    const int press = pressed ? 1 : 0;
    // Pressing lowers the top by 2 and takes 2 off the height, so the bottom edge stays: with
    // rect.h 60 it is at rect.y + 52 both ways.
    const SDL_Rect face = {rect.x + inset, rect.y + 8 + 2 * press, rect.w - 2 * inset,
                           rect.h - 16 - 2 * press};
    if (images.button != nullptr) {
        const Uint8 level = pressed ? 255 : 225;
        SDL_SetTextureColorMod(images.button, level, pressed ? 255 : 229, pressed ? 255 : 232);
        SDL_RenderCopy(target, images.button, &kButtonImageSource, &face);
        // The colour mod is kept by the texture, so it goes back to 255 for the next draw.
        SDL_SetTextureColorMod(images.button, 255, 255, 255);
    } else {
        setDrawColour(target, {8, 13, 15, 252});
        SDL_RenderFillRect(target, &face);
        setDrawColour(target, {122, 71, 42, 210});
        SDL_RenderDrawRect(target, &face);
    }
    drawLine(target, face.x + 5, face.y + 7, face.x + face.w - 6, face.y + 7,
             withAlpha(colour, pressed ? 225 : 68));

    int size = startSize;
    // Stops at size 8 even when the label is still too wide; it is not cut. Width follows the
    // glyph scale, so sizes 20 down to 14 measure alike and 13 is the next narrower step.
    while (size > 8 &&
           styledTextWidth(target, label, size, StyledFont::Primary, false) >= face.w - 3) {
        --size;
    }
    const int width = styledTextWidth(target, label, size, StyledFont::Primary, false);
    const int tx = face.x + (face.w - width) / 2;
    const int ty = face.y + (face.h - size) / 2 - 1;
    const SDL_Color glow = withAlpha(colour, pressed ? 115 : 54);
    drawStyledText(target, tx - 1, ty, label, glow, size, StyledFont::Primary, false);
    drawStyledText(target, tx + 1, ty, label, glow, size, StyledFont::Primary, false);
    drawStyledText(target, tx, ty - 1, label, glow, size, StyledFont::Primary, false);
    const SDL_Color labelColour = pressed ? SDL_Color{242, 255, 229, 255} : withAlpha(colour, 215);
    drawStyledText(target, tx, ty, label, labelColour, size, StyledFont::Primary, false);
}

}  // namespace panel
