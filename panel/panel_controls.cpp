// Hit testing on the logical canvas, and the knobs' parameters, travel and initial values.
#include "panel/panel_controls.h"

#include <algorithm>

#include "panel/panel_geometry.h"

namespace panel {

namespace {

using audio::VaParameter;

// Both edges belong to the area, unlike an SDL_Rect, whose right and bottom lie one past its last
// pixel. The face {986, 29, 72, 95} therefore becomes left 986, right 1057, top 29, bottom 123.
struct Range {
    int left;
    int right;
    int top;
    int bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

constexpr Range kStatusScreenArea = {494, 912, 36, 115};
constexpr Range kHeaderButtons[5] = {{986, 1057, 29, 123},
                                     {1083, 1154, 29, 123},
                                     {1178, 1249, 29, 123},
                                     {1271, 1342, 29, 123},
                                     {1367, 1441, 29, 123}};
// The third area is narrower than its drawn face, which spans x 252 to 316 and shares 252 to 254
// with the face before it. Starting at 256 keeps the hit areas apart, so no press has two owners.
constexpr Range kTransportButtons[4] = {
    {137, 193, 684, 776}, {198, 254, 684, 776}, {256, 312, 684, 776}, {317, 373, 684, 776}};
// Covers the same pixels as kSequencerScreen, which the wheel tests instead; change the two
// together.
constexpr Range kSequencerArea = {438, 1475, 663, 796};
constexpr int kStepsPerPage = 16;
constexpr float kInitialTempo = 120.0f;

}  // namespace

// Most sections compute the id as a base plus the knob's position, so the order of the VaParameter
// enumerators must match: LFO row 1, index 2 gives 1 * 4 + 2 = 6. Callers keep row and index
// within the section, as the arithmetic does not check them.
VaParameter parameterForKnob(const KnobAddress& knob) {
    static constexpr VaParameter kFilterParameters[] = {
        VaParameter::FilterCutoff, VaParameter::FilterResonance, VaParameter::FilterEnvAmount,
        VaParameter::FilterKeyTrack, VaParameter::FilterDrive};
    auto id = [](int value) { return static_cast<VaParameter>(value); };
    const int row = knob.row;
    const int index = knob.index;
    switch (knob.section) {
        case Section::Lfo:
            return id(row * 4 + index);
        case Section::Oscillator:
            return id(8 + row * 2 + index);
        case Section::Utility:
            return id(12 + index);
        case Section::Mixer:
            return id(16 + index);
        case Section::Filter:
            // Only four ids lie between the mixer's last, 19, and the amp envelope's first, 24, so
            // the five filter knobs are looked up in a table, and the index is checked before the
            // read.
            return index >= 0 && index < 5 ? kFilterParameters[index] : VaParameter::Count;
        case Section::AmpEnvelope:
            return id(24 + index);
        case Section::FilterEnvelope:
            return id(28 + index);
        case Section::Delay:
            return id(32 + index);
        default:
            return VaParameter::Count;
    }
}

float initialKnobValue(const KnobAddress& knob) {
    // The tempo knob has no entry in the defaults table; its start is (120 - 30) / 270, about
    // 0.33.
    if (knob.section == Section::Tempo) return (kInitialTempo - kMinimumTempo) / kTempoSpan;
    const int index = audio::parameterIndex(parameterForKnob(knob));
    return index < 0 ? 0.0f : audio::kParameterDefaults[index];
}

// The big knobs turn more slowly, for finer control.
float knobTravel(const KnobAddress& knob) {
    // With 260 pixels of travel a change of 0.1 takes 26 pixels, against 19 on an ordinary knob.
    if (knob.section == Section::Filter && knob.index == 0) return 260.0f;
    if (knob.section == Section::Oscillator && knob.index == 0) return 280.0f;
    return 190.0f;
}

// Compares squares, so no root is needed, and a point exactly on the rim counts as inside.
bool pointInCircle(int x, int y, int cx, int cy, int r) {
    const long dx = x - cx;
    const long dy = y - cy;
    return dx * dx + dy * dy <= static_cast<long>(r) * r;
}

// Writes knob only on a hit; after a miss it keeps what the caller had in it.
bool knobAt(int x, int y, KnobAddress& knob) {
    auto tryKnob = [&](const KnobSpot& spot, Section section, int row, int index) {
        if (!pointInCircle(x, y, spot.x, spot.y, spot.radius)) return false;
        knob = {section, row, index};
        return true;
    };
    for (int row = 0; row < 2; ++row) {
        for (int index = 0; index < 4; ++index) {
            if (tryKnob(kLfoKnobs[row][index], Section::Lfo, row, index)) return true;
        }
    }
    // The hit circles of TUNE and SHAPE overlap slightly, so the order decides: (376, 341) lies in
    // both for oscillator 1, and index 0, TUNE, takes it.
    for (int row = 0; row < 2; ++row) {
        for (int index = 0; index < 2; ++index) {
            if (tryKnob(kOscKnobs[row][index], Section::Oscillator, row, index)) return true;
        }
    }
    for (int index = 0; index < 4; ++index) {
        if (tryKnob(kOscUtilityKnobs[index], Section::Utility, 0, index)) return true;
    }
    for (int index = 0; index < 4; ++index) {
        if (tryKnob(kMixerKnobs[index], Section::Mixer, 0, index)) return true;
    }
    for (int index = 0; index < 5; ++index) {
        if (tryKnob(kFilterKnobs[index], Section::Filter, 0, index)) return true;
    }
    for (int index = 0; index < 4; ++index) {
        if (tryKnob(kAmpEnvelopeKnobs[index], Section::AmpEnvelope, 0, index)) return true;
        if (tryKnob(kFilterEnvelopeKnobs[index], Section::FilterEnvelope, 0, index)) return true;
    }
    for (int index = 0; index < 5; ++index) {
        if (tryKnob(kDelayKnobs[index], Section::Delay, 0, index)) return true;
    }
    return false;
}

bool tempoKnobAt(int x, int y) {
    return pointInCircle(x, y, kTempoKnob.x, kTempoKnob.y, kTempoKnob.radius);
}

bool knobOrTempoAt(int x, int y, KnobAddress& knob) {
    if (tempoKnobAt(x, y)) {
        knob = {Section::Tempo, 0, 0};
        return true;
    }
    return knobAt(x, y, knob);
}

bool headerButtonAt(int x, int y, PanelButton& button) {
    for (int i = 0; i < 5; ++i) {
        if (!kHeaderButtons[i].contains(x, y)) continue;
        button = static_cast<PanelButton>(i);
        return true;
    }
    return false;
}

bool transportButtonAt(int x, int y, PanelButton& button) {
    for (int i = 0; i < 4; ++i) {
        if (!kTransportButtons[i].contains(x, y)) continue;
        // Relies on Run, Record, Clear and Length following each other in PanelButton in the order
        // of the areas.
        button = static_cast<PanelButton>(static_cast<int>(PanelButton::Run) + i);
        return true;
    }
    return false;
}

int statusScreenAreaAt(int x, int y) {
    if (!kStatusScreenArea.contains(x, y)) return -1;
    const int across = x - kStatusScreenArea.left;
    // Splits the 419 pixels into 139, 141 and 139: x 632 is still area 0, 633 to 773 are area 1,
    // and 774 starts area 2.
    return across <= 138 ? 0 : across <= 279 ? 1 : 2;
}

bool sequencerScreenAt(int x, int y) {
    return kSequencerArea.contains(x, y);
}

int stepAt(int x, int page) {
    // The screen is wider than its columns, so a press on its left or right border counts for the
    // first or last step. Stopping at width - 1 keeps the column below 16.
    const int column = std::clamp(x - kStepColumnsLeft, 0, kStepColumnsWidth - 1);
    // Multiplies before dividing, as a column is 63.25 pixels wide. On page 2, x 515 gives 32 + 16
    // * 64 / 1012 = 33, while x 514 still gives 32.
    return kStepsPerPage * page + kStepsPerPage * column / kStepColumnsWidth;
}

}  // namespace panel
