// The knob sections drawn from a view: headings, labels and knobs of every section, with the filter
// section's display decoration; whole, or as the fixed or the moving layer of the panel cache.
#include <cmath>

#include "panel/palette.h"
#include "panel/panel_geometry.h"
#include "panel/panel_painter.h"
#include "panel/text.h"
#include "panel/widgets.h"

namespace panel {

using audio::VaParameter;

namespace {

// Paints the knobs with their headings and labels by walking tables of positions and fetching each
// value from the view by parameter index. One call covers a whole frame or a single layer:
// drawControls decides which lettering belongs to the pass and hands the layer on to drawKnob. The
// filter section first lays down a decorated display built from constants alone, which is why it
// can stay in the fixed layer. Drawing order matters throughout, since later shapes cover earlier
// ones.
constexpr int kHeadingTop = 151;

// A rounded rectangle made of two crossing rectangles and four filled circles. The corner centres
// sit one radius inside the outline: in the first plate 844 - 9 gives the left edge 835 and 368 -
// 9 the top edge 359. Change rectangles, radius and corners together, or the outline breaks at the
// corners.
struct Plate {
    SDL_Color colour;
    SDL_Rect wide;
    SDL_Rect tall;
    int radius;
    SDL_Point corners[4];
};

// The stacked rounded plates of the filter display: shadow, base, rim, well and face.
constexpr Plate kFilterPlates[] = {
    {{2, 3, 3, 185},
     {844, 359, 206, 135},
     {835, 368, 224, 117},
     9,
     {{844, 368}, {1049, 368}, {844, 484}, {1049, 484}}},
    {{9, 11, 11, 255},
     {846, 355, 202, 134},
     {838, 363, 218, 118},
     8,
     {{846, 363}, {1047, 363}, {846, 480}, {1047, 480}}},
    {{190, 74, 23, 255},
     {846, 356, 202, 132},
     {839, 363, 216, 118},
     7,
     {{846, 363}, {1047, 363}, {846, 480}, {1047, 480}}},
    {{13, 17, 18, 255},
     {848, 359, 198, 126},
     {842, 365, 210, 114},
     6,
     {{848, 365}, {1045, 365}, {848, 478}, {1045, 478}}},
    {{54, 68, 72, 255},
     {849, 361, 196, 122},
     {844, 366, 206, 112},
     5,
     {{849, 366}, {1044, 366}, {849, 477}, {1044, 477}}},
};

constexpr SDL_Point kFilterStrokes[14] = {
    {842, 365},  {859, 357}, {879, 486}, {925, 357}, {1030, 360}, {1050, 381}, {1049, 477},
    {1018, 486}, {866, 481}, {838, 443}, {896, 359}, {975, 487},  {1049, 411}, {845, 393}};
constexpr SDL_Point kFilterScrews[4] = {{851, 368}, {1043, 368}, {851, 476}, {1043, 476}};

void drawFilterDisplay(SDL_Renderer* renderer) {
    // The table runs from the bottom plate to the top one. Across the middle the rim spans x 839
    // to 1054 and the well 842 to 1051, which leaves three pixels of orange on each side.
    for (const Plate& plate : kFilterPlates) {
        fillRect(renderer, plate.wide, plate.colour);
        fillRect(renderer, plate.tall, plate.colour);
        for (const SDL_Point& corner : plate.corners) {
            drawCircle(renderer, corner.x, corner.y, plate.radius, plate.colour, true);
        }
    }
    // Speckle from a fixed sequence: the same marks every frame and every run.
    std::uint32_t s = 1327217884u;
    for (int l = 0; l < 360; ++l) {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The remainders keep
        // each mark's start on the face, x 849 to 1044 and y 366 to 477.
        s = s * 1664525u + 1013904223u;
        const int px = static_cast<int>(s % 196u);
        s = s * 1664525u + 1013904223u;
        const int py = static_cast<int>(s % 112u);
        const int x = 849 + px;
        const int y = 366 + py;
        // The first matching divisor wins: mark 85 divides by both 17 and 5 and becomes an orange
        // scratch.
        if (l % 17 == 0) {
            // Without the limit a scratch at px 195 could run to x 1053, past the face and over
            // the rim.
            drawLine(renderer, x, y, std::min(852 + px + l % 7, 1045), 365 + py,
                     {215, 82, 25, 125});
        } else if (l % 5 == 0) {
            drawLine(renderer, x, y, 851 + px, 367 + py, {103, 116, 116, 80});
        } else if (l % 3 == 0) {
            drawLine(renderer, x, y, 850 + px, 364 + py, {21, 34, 37, 92});
        } else {
            SDL_SetRenderDrawColor(renderer, 118, 126, 121, 48);
            SDL_RenderDrawPoint(renderer, x, y);
        }
    }
    for (int l = 0; l < 14; ++l) {
        const SDL_Point start = kFilterStrokes[l];
        // Each stroke rises by one pixel and runs 3 to 8 pixels to the right; stroke 13 gets 13 %
        // 6 + 3 = 4.
        drawLine(renderer, start.x, start.y, start.x + l % 6 + 3, start.y - 1, {232, 92, 27, 175});
    }
    for (const SDL_Point& screw : kFilterScrews) {
        // The shadow lies one pixel right and two down, so it must come before the screw head that
        // covers most of it; the rim and the cross slot follow on top.
        drawCircle(renderer, screw.x + 1, screw.y + 2, 7, {7, 8, 7, 255}, true);
        drawCircle(renderer, screw.x, screw.y, 6, {78, 55, 37, 255}, true);
        drawCircle(renderer, screw.x, screw.y, 6, {196, 92, 38, 235}, false);
        drawLine(renderer, screw.x - 3, screw.y, screw.x + 3, screw.y, {18, 14, 11, 245});
        drawLine(renderer, screw.x, screw.y - 3, screw.x, screw.y + 3, {18, 14, 11, 245});
    }
    // Each round well is built from the outside in. The filled circle of radius 39 would hide the
    // ring of radius 42 if it were larger, and the ring of radius 38 must come after it to be
    // seen.
    for (int x : {899, 995}) {
        drawCircle(renderer, x + 2, 433, 44, {0, 0, 0, 185}, true);
        drawCircle(renderer, x, 429, 43, {7, 8, 7, 255}, true);
        drawCircle(renderer, x, 429, 42, {194, 79, 27, 245}, false);
        drawCircle(renderer, x, 429, 39, {10, 13, 13, 255}, true);
        drawCircle(renderer, x, 429, 38, {85, 69, 50, 205}, false);
    }
}

}  // namespace

// A knob label in its section's colour at alpha 205, left edge at x.
void PanelPainter::drawKnobLabel(int x, int y, const std::string& label, SDL_Color colour,
                                 int size) {
    drawStyledText(target, x, y, label, withAlpha(colour, 205), size, StyledFont::Primary, true);
}

int PanelPainter::labelWidth(const std::string& label, int size) const {
    // Size, font and the final flag must match drawKnobLabel, or labels centred with this width
    // end up off centre.
    return styledTextWidth(target, label, size, StyledFont::Primary, true);
}

void PanelPainter::drawControls(const PanelView& view, PanelLayer layer) {
    // Most sections below compute the parameter index from a base and a loop counter, so
    // reordering VaParameter would attach knobs to the wrong values.
    auto value = [&](VaParameter parameter) { return view.parameters[int(parameter)]; };
    // Headings, labels and the filter display never change: they belong to the fixed layer. But
    // a turned knob image reaches past its circle with its corners, over labels drawn after it,
    // so with a knob image the labels are drawn with the moving layer, in their place.
    const bool lettering = layer != PanelLayer::Moving;
    // Either way a label is drawn in just one of the two layers, and a whole-panel pass draws it
    // too.
    const bool labelsHere = images.knob != nullptr ? layer != PanelLayer::Fixed : lettering;
    auto heading = [&](int x, const std::string& text, SDL_Color colour, int size) {
        if (lettering) drawCenteredText(x, kHeadingTop, text, colour, size, false);
    };
    auto label = [&](int x, int y, const std::string& text, SDL_Color colour, int size) {
        if (labelsHere) drawKnobLabel(x, y, text, colour, size);
    };

    for (int row = 0; row < 2; ++row) {
        const SDL_Color colour = row == 0 ? kCyan : kAmber;
        heading(row == 0 ? 211 : 81, "LFO " + std::to_string(row + 1), colour, 18);
        for (int j = 0; j < 4; ++j) {
            const KnobSpot& knob = kLfoKnobs[row][j];
            // Labels are placed by their left edge, so half the measured width is taken off to
            // centre them: a label 40 wide on a knob at x 300 starts at 280.
            label(knob.x - labelWidth(kLfoLabels[j], 16) / 2, knob.y - 60, kLfoLabels[j], colour,
                  16);
            drawKnob(knob.x, knob.y, 34, value(VaParameter(row * 4 + j)), colour, j == 0, layer);
        }
    }

    for (int row = 0; row < 2; ++row) {
        const SDL_Color colour = row == 0 ? kCyan : kAmber;
        const KnobSpot& tune = kOscKnobs[row][0];
        const KnobSpot& shape = kOscKnobs[row][1];
        heading(tune.x, "OSC " + std::to_string(row + 1), colour, 19);
        label(tune.x - 36 - labelWidth("TUNE", 17) / 2, 190, "TUNE", colour, 17);
        // Tune and shape alternate in the parameter order: the first row reads 8 and 9, the second
        // 10 and 11.
        drawKnob(tune.x, tune.y, 52, value(VaParameter(8 + row * 2)), colour, true, layer);
        drawKnob(shape.x, shape.y, 33, value(VaParameter(9 + row * 2)), colour, false, layer);
        label(shape.x - 36 - labelWidth("SHAPE", 16) / 2, shape.y - 42, "SHAPE", colour, 16);
    }

    const SDL_Color utilityColours[4] = {kAmber, kCyan, kCyan, kAmber};
    for (int i = 0; i < 4; ++i) {
        const KnobSpot& knob = kOscUtilityKnobs[i];
        drawKnob(knob.x, knob.y, 29, value(VaParameter(12 + i)), utilityColours[i], false, layer);
        label(knob.x - labelWidth(kUtilityLabels[i], 14) / 2, knob.y + 41, kUtilityLabels[i],
              utilityColours[i], 14);
    }

    heading(733, "MIXER", kAmber, 19);
    for (int i = 0; i < 4; ++i) {
        const KnobSpot& knob = kMixerKnobs[i];
        label(knob.x - labelWidth(kMixerLabels[i], 16) / 2, knob.y - 60, kMixerLabels[i], kAmber,
              16);
        drawKnob(knob.x, knob.y, 34, value(VaParameter(16 + i)), kAmber, false, layer);
    }

    heading(947, "12 DB FILTER", kCyan, 21);
    // The display reaches from y 355 to 493, so it has to be down before the labels at y 367 are
    // drawn on it.
    if (lettering) drawFilterDisplay(target);
    // These parameters are named one by one; their order must match the radii, kFilterKnobs and
    // kFilterLabels, which share the index.
    const VaParameter filterParameters[5] = {
        VaParameter::FilterCutoff, VaParameter::FilterResonance, VaParameter::FilterEnvAmount,
        VaParameter::FilterKeyTrack, VaParameter::FilterDrive};
    const int filterRadii[5] = {76, 34, 34, 30, 30};
    for (int i = 0; i < 5; ++i) {
        const KnobSpot& knob = kFilterKnobs[i];
        const SDL_Color colour = i == 4 ? kOrange : kCyan;
        drawKnob(knob.x, knob.y, filterRadii[i], value(filterParameters[i]), colour, i == 2, layer);
        const char* text = kFilterLabels[i];
        // The first label is centred at x 889, left of the heading's centre; the next two share
        // one height, and the last two hang 42 below their own knobs.
        if (i == 0) {
            label(947 - 58 - labelWidth(text, 16) / 2, 177, text, colour, 16);
        } else if (i <= 2) {
            label(knob.x - labelWidth(text, 17) / 2, 367, text, colour, 17);
        } else {
            label(knob.x - labelWidth(text, 14) / 2, knob.y + 42, text, colour, 14);
        }
    }

    const int envelopeLabelTops[4] = {179, 279, 378, 478};
    for (int unit = 0; unit < 2; ++unit) {
        const int x = unit == 0 ? 1172 : 1309;
        const SDL_Color colour = unit == 0 ? kAmber : kCyan;
        const KnobSpot* knobs = unit == 0 ? kAmpEnvelopeKnobs : kFilterEnvelopeKnobs;
        heading(x, unit == 0 ? "AMP ENV" : "FILTER ENV", colour, 17);
        for (int i = 0; i < 4; ++i) {
            label(x - 30 - labelWidth(kEnvelopeLabels[i], 16) / 2, envelopeLabelTops[i],
                  kEnvelopeLabels[i], colour, 16);
            // Four consecutive parameters per envelope: the first column reads 24 to 27, the
            // second 28 to 31.
            drawKnob(knobs[i].x, knobs[i].y, 30, value(VaParameter((unit == 0 ? 24 : 28) + i)),
                     colour, false, layer);
        }
    }

    heading(1451, "STEREO DELAY", kOrange, 16);
    const int delayLabelTops[5] = {176, 263, 349, 435, 519};
    for (int i = 0; i < 5; ++i) {
        const int size = i == 4 ? 13 : 14;
        // All five labels are centred on x 1412, and the last is set one size smaller. The width
        // must be measured at the size that is drawn.
        label(1451 - 39 - labelWidth(kDelayLabels[i], size) / 2, delayLabelTops[i], kDelayLabels[i],
              kOrange, size);
        drawKnob(kDelayKnobs[i].x, kDelayKnobs[i].y, 29, value(VaParameter(32 + i)), kOrange, false,
                 layer);
    }
}

}  // namespace panel
