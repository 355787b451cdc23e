// FROZEN REFERENCE: the engine as it rendered before voices moved into SIMD lanes; tests compare
// the engine against it. Never edit, never format: its sound is the contract.
// Oscillators and noise: six morphing waveforms, band-limited by polynomial steps (saw, pulse) or
// by additive synthesis (triangle), the five-phase unison saw, and white, pink and digital noise.
#include <algorithm>
#include <array>
#include <cmath>

#include "tests/reference_engine/voice_dsp.h"

namespace reference {

using dsp::clamp;

namespace {

constexpr int kTriangleHarmonics = 32;

// Odd sine harmonics h = 2i + 1 weighted 1.13327944 × (−1)^i / h^1.65: they fall off more slowly
// than a true triangle's 1/h², a brighter wave whose full sum peaks at 1.61 at a quarter cycle.
const std::array<float, kTriangleHarmonics> kVintageTriangleCoefficients = [] {
    std::array<float, kTriangleHarmonics> table{};
    for (int i = 0; i < kTriangleHarmonics; ++i) {
        const double harmonic = 2.0 * i + 1.0;
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        table[i] = static_cast<float>(1.13327944 * sign / std::pow(harmonic, 1.65));
    }
    return table;
}();

}  // namespace

// Every partial stays below 0.48 of the rate and the fundamental always sounds. sin((h + 2)θ)
// follows from sin(hθ) and sin((h − 2)θ), so one sine serves every partial.
float dsp::triangleSample(double t, double d) {
    const double limit = std::floor(0.48 / std::max(d, 0.000001));
    const int highest = static_cast<int>(clamp(limit, 1.0, 63.0));
    const double sine = std::sin(kTwoPi * t);
    const double twiceCos2 = 2.0 * (1.0 - 2.0 * sine * sine);
    double previous = -sine;  // sin(−θ)
    double current = sine;    // sin(θ)
    float sum = 0.0f;
    for (int i = 0; 2 * i + 1 <= highest; ++i) {
        sum += kVintageTriangleCoefficients[i] * static_cast<float>(current);
        const double next = twiceCos2 * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

float VirtualAnalogSynth::waveformSample(VaWaveform waveform, double phase, double increment,
                                         float pulseWidth) const {
    return dsp::waveformValue(static_cast<int>(waveform), dsp::unitFraction(phase), increment,
                              pulseWidth);
}

const dsp::ShapeMorph& VirtualAnalogSynth::shapeMorph(int index, float shape) {
    Memo<dsp::ShapeMorph>& morph = shapeMorphs[index == 0 ? 0 : 1];
    if (morph.input != shape) {
        const float position = clamp(shape, 0.0f, 1.0f) * 5.0f;
        const int waveform = clamp(static_cast<int>(std::floor(position)), 0, 5);
        // The crossfade to the next waveform runs between 38 % and 62 % of the way along a step.
        const float x =
            clamp((position - static_cast<float>(waveform) - 0.38f) / 0.24f, 0.0f, 1.0f);
        morph.input = shape;
        morph.output = {waveform, dsp::smoothStep(x)};
    }
    return morph.output;
}

float VirtualAnalogSynth::renderOscillator(Voice& voice, int index, double frequency, float shape,
                                           float pulseWidth, float syncReset, float phaseOffset,
                                           bool& wrapped) {
    double* phases = index == 0 ? voice.osc1Phase : voice.osc2Phase;
    for (int k = 0; k < dsp::kUnisonCount; ++k)
        phases[k] = dsp::unitFraction(phases[k]);
    const float reset = clamp(syncReset, 0.0f, 1.0f);
    if (reset > 0.0f) {
        for (int k = 0; k < dsp::kUnisonCount; ++k)
            phases[k] *= 1.0 - reset;
    }
    const double rate = static_cast<double>(sampleRate);
    double increments[dsp::kUnisonCount];
    dsp::unisonIncrements(std::min(0.44 * rate, std::max(1.0, frequency)) / rate, increments);
    return dsp::oscillatorSample(phases, increments, shapeMorph(index, shape), pulseWidth,
                                 static_cast<double>(phaseOffset), wrapped);
}

float VirtualAnalogSynth::renderNoise(Voice& voice) {
    return dsp::noiseSample(voice.noiseState, voice.pinkState, noiseType);
}

}  // namespace reference
