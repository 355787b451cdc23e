// The knob table, built from the panel's geometry section by section.
#include "lv2/ui/knob_layout.h"

#include <array>

namespace editor {

namespace {

using Spots = std::array<panel::KnobSpot, audio::kParameterCount>;

// LFO 1, LFO 2, the oscillators' tune and shape, the utility row (noise type, pulse width, sync,
// cross mod), mixer, filter, the two envelopes and the delay: the port table's order.
constexpr Spots makeSpots() {
    Spots spots{};
    int k = 0;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            spots[k++] = panel::kLfoKnobs[row][i];
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 2; ++i)
            spots[k++] = panel::kOscKnobs[row][i];
    for (const panel::KnobSpot& spot : panel::kOscUtilityKnobs)
        spots[k++] = spot;
    for (const panel::KnobSpot& spot : panel::kMixerKnobs)
        spots[k++] = spot;
    for (const panel::KnobSpot& spot : panel::kFilterKnobs)
        spots[k++] = spot;
    for (const panel::KnobSpot& spot : panel::kAmpEnvelopeKnobs)
        spots[k++] = spot;
    for (const panel::KnobSpot& spot : panel::kFilterEnvelopeKnobs)
        spots[k++] = spot;
    for (const panel::KnobSpot& spot : panel::kDelayKnobs)
        spots[k++] = spot;
    return spots;
}

constexpr Spots kSpots = makeSpots();
constexpr int kCutoffIndex = 20;
constexpr int kOsc1TuneIndex = 8;
constexpr int kOsc2TuneIndex = 10;

}  // namespace

const panel::KnobSpot& knobOfPortIndex(int index) {
    return kSpots[std::size_t(index)];
}

int portIndexAt(int x, int y) {
    for (int i = 0; i < audio::kParameterCount; ++i) {
        const long dx = x - kSpots[std::size_t(i)].x;
        const long dy = y - kSpots[std::size_t(i)].y;
        const long r = kSpots[std::size_t(i)].radius;
        if (dx * dx + dy * dy <= r * r) return i;
    }
    return -1;
}

// As the program's own panel: the big knobs turn over a longer drag, for finer setting.
float dragTravel(int index) {
    if (index == kCutoffIndex) return 260.0f;
    if (index == kOsc1TuneIndex || index == kOsc2TuneIndex) return 280.0f;
    return 190.0f;
}

}  // namespace editor
