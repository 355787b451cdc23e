// Oscillators and noise: six morphing waveforms, band-limited by polynomial steps (saw, pulse) or
// by additive synthesis (triangle), the five-phase unison saw, and white, pink and digital noise.
#include <algorithm>
#include <array>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;
using dsp::kTwoPi;
using dsp::wrapUnit;

namespace {

constexpr int kUnisonCount = 5;
constexpr int kMainPhase = 2;

// Unison detune of each phase element in octaves (about −12.6, −4.9, 0, +5.8 and +14 cents),
// and the speed of each element relative to the main phase, 2^detune.
constexpr double kUnisonDetuneOctaves[kUnisonCount] = {-0.0105, -0.0041, 0.0, 0.0048, 0.0117};
const std::array<double, kUnisonCount> kUnisonRatios = [] {
    std::array<double, kUnisonCount> ratios{};
    for (int k = 0; k < kUnisonCount; ++k) ratios[k] = std::exp2(kUnisonDetuneOctaves[k]);
    return ratios;
}();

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

// The polynomial correction for a unit step at t = 0, for an oscillator advancing d per sample.
double stepResidual(double t, double d) {
    if (t < d) {
        const double x = t / d;
        return 2.0 * x - x * x - 1.0;
    }
    if (t > 1.0 - d) {
        const double x = (t - 1.0) / d;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

double sawSample(double t, double d) { return d > 0.0 ? 2.0 * t - 1.0 - stepResidual(t, d) : 2.0 * t - 1.0; }

// Odd harmonics up to 0.48 of the rate, at least the fundamental. sin((h + 2)θ) follows from
// sin(hθ) and sin((h − 2)θ), so one sine serves every partial.
float triangleSample(double t, double d) {
    const double limit = std::floor(0.48 / std::max(d, 0.000001));
    const int highest = static_cast<int>(clamp(limit, 1.0, 63.0));
    const double theta = kTwoPi * t;
    const double sine = std::sin(theta);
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

float metalSample(double t, double d) {
    const double u = wrapUnit(3.017 * t + 0.13);
    const double ring = std::sin(kTwoPi * t) * std::sin(kTwoPi * u) * 1.8;
    return static_cast<float>(std::tanh(ring + 0.55 * sawSample(t, d)));
}

}  // namespace

float VirtualAnalogSynth::waveformSample(VaWaveform waveform, double phase, double increment,
                                         float pulseWidth) const {
    const double t = wrapUnit(phase);
    const double d = increment;
    switch (waveform) {
        case VaWaveform::Saw:
        case VaWaveform::Super: return static_cast<float>(sawSample(t, d));
        case VaWaveform::Pulse: {
            double value = pulseWidth > t ? 1.0 : -1.0;
            if (d > 0.0) {
                value += stepResidual(t, d);
                value -= stepResidual(wrapUnit(t - pulseWidth), d);
            }
            return static_cast<float>(value);
        }
        case VaWaveform::Triangle: return triangleSample(t, d);
        case VaWaveform::Sine: return static_cast<float>(std::sin(kTwoPi * t));
        case VaWaveform::Metal: return metalSample(t, d);
    }
    return 0.0f;
}

namespace {

// The five unison saws, each band-limited for its own increment, averaged. Phases lie in [0, 1),
// so without an offset they need no wrapping.
float superSample(const double* phases, double offset, double d) {
    double sum = 0.0;
    for (int k = 0; k < kUnisonCount; ++k) {
        const double t = offset == 0.0 ? phases[k] : wrapUnit(phases[k] + offset);
        sum += sawSample(t, kUnisonRatios[k] * d);
    }
    return static_cast<float>(sum / kUnisonCount);
}

}  // namespace

float VirtualAnalogSynth::renderOscillator(Voice& voice, int index, double frequency, float shape,
                                           float pulseWidth, float syncReset, float phaseOffset,
                                           bool& wrapped) {
    double* phases = index == 0 ? voice.osc1Phase : voice.osc2Phase;
    const float reset = clamp(syncReset, 0.0f, 1.0f);
    if (reset > 0.0f) {
        for (int k = 0; k < kUnisonCount; ++k) phases[k] *= 1.0 - reset;
    }

    const double rate = static_cast<double>(sampleRate);
    const double d = std::min(0.44 * rate, std::max(1.0, frequency)) / rate;

    Memo<ShapeMorph>& morph = shapeMorph[index == 0 ? 0 : 1];
    if (morph.input != shape) {
        const float position = clamp(shape, 0.0f, 1.0f) * 5.0f;
        const int selected = clamp(static_cast<int>(std::floor(position)), 0, 5);
        // The crossfade to the next waveform runs between 38 % and 62 % of the way along a step.
        const float x =
            clamp((position - static_cast<float>(selected) - 0.38f) / 0.24f, 0.0f, 1.0f);
        morph.input = shape;
        morph.output = {selected, dsp::smoothStep(x)};
    }
    const int selected = morph.output.waveform;
    const float weight = morph.output.weight;

    const double offset = static_cast<double>(phaseOffset);
    const double mainPhase = phases[kMainPhase] + offset;
    auto candidate = [&](int waveform) {
        if (waveform == static_cast<int>(VaWaveform::Super)) return superSample(phases, offset, d);
        return waveformSample(static_cast<VaWaveform>(waveform), mainPhase, d, pulseWidth);
    };
    const int first = selected;
    const int second = std::min(selected + 1, 5);
    const float a = candidate(first);
    // Exactly on a step the weight is 0 and the second waveform cannot change the result.
    const float result = weight > 0.0f ? a + weight * (candidate(second) - a) : a;

    const double oldMain = phases[kMainPhase];
    for (int k = 0; k < kUnisonCount; ++k) {
        phases[k] = dsp::advancePhase(phases[k], kUnisonRatios[k] * d);
    }
    wrapped = phases[kMainPhase] < oldMain;
    return result;
}

float VirtualAnalogSynth::renderNoise(Voice& voice) {
    const std::uint32_t x = dsp::xorshift32(voice.noiseState);
    voice.noiseState = x;
    const float white = dsp::bipolarFromLowBits(x);
    switch (noiseType) {
        case VaNoiseType::White: return white;
        case VaNoiseType::Pink:
            voice.pinkState += (white - voice.pinkState) * 0.055f;
            return clamp(voice.pinkState * 2.8f, -1.0f, 1.0f);
        default: return (x & 0x8000u) ? 1.0f : -1.0f;
    }
}

}  // namespace audio
