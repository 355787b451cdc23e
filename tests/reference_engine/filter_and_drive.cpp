// FROZEN REFERENCE: the engine as it rendered before voices moved into SIMD lanes; tests compare
// the engine against it. Never edit, never format: its sound is the contract.
// Drive and the resonant two-pole low-pass: a trapezoidal state-variable filter taken at its
// low-pass output, whose damping turns negative above 94 % resonance and holds a steady sine.
#include <algorithm>
#include <cmath>

#include "tests/reference_engine/voice_dsp.h"

namespace reference {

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
    return dsp::saturate(mix, driveCurve(amount));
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
    return dsp::filterStep(voice.filterBand, voice.filterLow, voice.noiseState, input,
                           filterTuning(voice, fc), resonanceCurve(resonanceAmount));
}

}  // namespace reference
