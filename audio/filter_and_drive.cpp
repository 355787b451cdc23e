// Drive and the resonant two-pole low-pass: a trapezoidal state-variable filter taken at its
// low-pass output, whose damping turns negative above 94 % resonance and holds a steady sine.
#include <algorithm>
#include <cmath>

#include "audio/baseline_lanes.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;
using dsp::smoothStep;

namespace {

constexpr float kDriveThreshold = 0.0001f;
constexpr float kMinimumCutoffHz = 18.0f;
constexpr float kMaximumCutoffRatio = 0.44f;    // of the sample rate
constexpr float kSelfOscillationStart = 0.94f;  // resonance where the filter rings by itself

}  // namespace

const dsp::DriveCurve& VirtualAnalogSynth::driveCurve(float amount) {
    if (driveCurves.input != amount) {
        const float gain = 1.0f + 18.0f * amount * amount;
        driveCurves.input = amount;
        driveCurves.output = {gain, std::max(std::tanh(gain), 0.0001f), std::sqrt(amount)};
    }
    return driveCurves.output;
}

float VirtualAnalogSynth::driveSample(float mix) {
    const float amount = clamp(drive, 0.0f, 1.0f);
    if (!(amount > kDriveThreshold)) return mix;
    return generic::saturate(generic::splat(mix), driveCurve(amount))[0];
}

const dsp::ResonanceCurve& VirtualAnalogSynth::resonanceCurve(float resonanceAmount) {
    const float r = clamp(resonanceAmount, 0.0f, 1.0f);
    if (resonanceCurves.input != r) {
        resonanceCurves.input = r;
        resonanceCurves.output = {
            2.0f * (1.0f - r) * (1.0f - r),
            smoothStep(clamp((r - kSelfOscillationStart) / 0.06f, 0.0f, 1.0f))};
    }
    return resonanceCurves.output;
}

float VirtualAnalogSynth::filterCutoffLimit(float cutoffHz) const {
    const float rate = static_cast<float>(sampleRate);
    return std::min(kMaximumCutoffRatio * rate, std::max(kMinimumCutoffHz, cutoffHz));
}

const dsp::FilterTuning& VirtualAnalogSynth::filterTuning(Voice& voice, float fc) {
    if (voice.filterTuning.input != fc) {
        // The input fades in between 20 and 36 Hz of cutoff; below 200 Hz a self-oscillating
        // filter holds up to 30 % more amplitude.
        const float rate = static_cast<float>(sampleRate);
        const float fade = clamp((fc - 20.0f) * 0.0625f, 0.0f, 1.0f);
        voice.filterTuning.input = fc;
        voice.filterTuning.output = {std::tan(static_cast<float>(dsp::kPi) * fc / rate),
                                     smoothStep(fade),
                                     smoothStep(1.0f - clamp((fc - 20.0f) / 180.0f, 0.0f, 1.0f))};
    }
    return voice.filterTuning.output;
}

float VirtualAnalogSynth::filterSample(Voice& voice, float input, float cutoffHz,
                                       float resonanceAmount) {
    const float fc = filterCutoffLimit(cutoffHz);
    const dsp::FilterTuning& tuning = filterTuning(voice, fc);
    generic::F band = generic::splat(voice.filterBand);
    generic::F low = generic::splat(voice.filterLow);
    const generic::F out = generic::filterStep(
        band, low, generic::splat(voice.noiseState), generic::splat(input),
        generic::splat(tuning.gain), generic::splat(tuning.inputFade),
        generic::splat(tuning.lowness), resonanceCurve(resonanceAmount));
    voice.filterBand = band[0];
    voice.filterLow = low[0];
    return out[0];
}

}  // namespace audio
