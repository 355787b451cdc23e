// Discs as stacks of spans, pointers as rows of squares: only rectangles, which every renderer
// draws the same.
#include "lv2/ui/plain_panel.h"

#include <cmath>

#include "lv2/port_table.h"
#include "lv2/ui/knob_layout.h"
#include "ui/panel_geometry.h"

namespace editor {

namespace {

// Paints a whole frame from the editor state on every call and keeps nothing between calls. The
// layers go from back to front: cleared target, face, knobs, sequencer screen, then the run lamp
// and the steps on top of it, so their order matters. Each helper sets the renderer's draw colour
// before it fills, because that colour stays in force from one call to the next.
struct Colour {
    Uint8 r, g, b;
};

// clang-format off
constexpr Colour kFace    = { 38,  40,  44};
constexpr Colour kKnob    = { 92,  96, 104};
constexpr Colour kRim     = { 20,  21,  24};
constexpr Colour kPointer = {240, 180,  60};
constexpr Colour kScreen  = { 14,  22,  18};
constexpr Colour kLampOn  = { 90, 230, 120};
constexpr Colour kLampOff = { 40,  60,  48};
constexpr Colour kStep    = { 34,  52,  42};
constexpr Colour kNote    = { 90, 200, 140};
constexpr Colour kPlaying = {240, 180,  60};
// clang-format on
constexpr float kPi = 3.14159265f;
constexpr float kSweep = 1.5f * kPi;  // 270 degrees from the lowest to the highest value

void setColour(SDL_Renderer* renderer, Colour colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255);
}

// One span per pixel row, its half width taken from the circle's equation: with radius 5, the row
// at dy 3 has half 4 and is 9 pixels wide. The top and bottom rows shrink to a single pixel.
void fillDisc(SDL_Renderer* renderer, int cx, int cy, int radius, Colour colour) {
    setColour(renderer, colour);
    for (int dy = -radius; dy <= radius; ++dy) {
        const int half = int(std::sqrt(float(radius * radius - dy * dy)));
        const SDL_Rect span = {cx - half, cy + dy, 2 * half + 1, 1};
        SDL_RenderFillRect(renderer, &span);
    }
}

void drawPointer(SDL_Renderer* renderer, const ui::KnobSpot& knob, float value) {
    // 0 points down-left (7 o'clock), 1 down-right (5 o'clock), through 12 o'clock.
    const float angle = kPi * 0.75f + value * kSweep;
    // Screen y grows downwards, so a positive sine points down: value 0 gives 135 degrees, down
    // and left, and value 0.5 gives 270 degrees, straight up.
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    const int thickness = knob.radius / 6 + 3;
    setColour(renderer, kPointer);
    // Starts a fifth of the radius out and stops short of the rim. The squares are at least 3 wide
    // and 2 apart, so they join into a line.
    for (int step = knob.radius / 5; step < knob.radius - 2; step += 2) {
        const SDL_Rect square = {knob.x + int(dx * float(step)) - thickness / 2,
                                 knob.y + int(dy * float(step)) - thickness / 2, thickness,
                                 thickness};
        SDL_RenderFillRect(renderer, &square);
    }
}

// The page of 16 steps holding the step playing (the first page when none plays): a column per
// step, a bar as high as its note, the playing step marked beneath.
void drawSteps(SDL_Renderer* renderer, const EditorState& state) {
    constexpr int kColumns = 16;
    // Whole division picks the page: step 20 is on page 1, which shows steps 16 to 31.
    const int page = state.playingStep >= 0 ? state.playingStep / kColumns : 0;
    const int top = ui::kSequencerScreen.y + 44;
    const int bottom = ui::kSequencerScreen.y + ui::kSequencerScreen.h - 16;
    for (int c = 0; c < kColumns; ++c) {
        const int step = page * kColumns + c;
        // The last page may be partly filled, and columns past the pattern's end stay blank.
        if (step >= state.sequenceLength) break;
        // Multiplying before dividing keeps the rounding from adding up across the columns.
        const int left = ui::kStepColumnsLeft + c * ui::kStepColumnsWidth / kColumns + 3;
        const int width = ui::kStepColumnsWidth / kColumns - 6;
        const SDL_Rect column = {left, top, width, bottom - top - 8};
        setColour(renderer, kStep);
        SDL_RenderFillRect(renderer, &column);
        // A negative note is a rest and gets no bar.
        if (state.notes[step] >= 0) {
            // Note 0 still shows as a bar 6 high, and note 127 fills the column.
            const int height = 6 + (column.h - 6) * state.notes[step] / 127;
            const SDL_Rect bar = {left, top + column.h - height, width, height};
            setColour(renderer, kNote);
            SDL_RenderFillRect(renderer, &bar);
        }
        if (step == state.playingStep) {
            const SDL_Rect mark = {left, bottom - 4, width, 6};
            setColour(renderer, kPlaying);
            SDL_RenderFillRect(renderer, &mark);
        }
    }
}

}  // namespace

void drawPlainPanel(SDL_Renderer* renderer, const EditorState& state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Clearing covers the whole target, beyond the logical canvas that the face fills.
    SDL_RenderClear(renderer);  // the letterbox bars
    setColour(renderer, kFace);
    const SDL_Rect face = {0, 0, 1536, 864};
    SDL_RenderFillRect(renderer, &face);
    for (int i = 0; i < audio::kParameterCount; ++i) {
        const ui::KnobSpot& knob = knobOfPortIndex(i);
        // Knobs are walked in port order but values are stored by parameter id, so the index has
        // to be translated.
        const int parameter = audio::parameterIndex(plugin::kParameterPorts[i].parameter);
        fillDisc(renderer, knob.x, knob.y, knob.radius, kRim);
        // The smaller disc on top leaves a rim 4 pixels wide.
        fillDisc(renderer, knob.x, knob.y, knob.radius - 4, kKnob);
        drawPointer(renderer, knob, state.values[parameter]);
    }
    setColour(renderer, kScreen);
    SDL_RenderFillRect(renderer, &ui::kSequencerScreen);
    const SDL_Rect lamp = {ui::kSequencerScreen.x + 12, ui::kSequencerScreen.y + 12, 24, 24};
    setColour(renderer, state.running ? kLampOn : kLampOff);
    SDL_RenderFillRect(renderer, &lamp);
    drawSteps(renderer, state);
}

}  // namespace editor
