// Drive and the resonant two-pole low-pass: a trapezoidal state-variable filter taken at its
// low-pass output, whose damping turns negative above 94 % resonance and holds a steady sine.
#include <algorithm>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;
using dsp::smoothStep;

namespace {

constexpr float kDriveThreshold = 0.0001f;

constexpr float kMinimumCutoffHz = 18.0f;
constexpr float kMaximumCutoffRatio = 0.44f;   // of the sample rate
constexpr float kStateLimit = 12.0f;
constexpr float kInputLimit = 8.0f;
constexpr float kSelfOscillationStart = 0.94f;  // resonance where the filter starts to ring by itself
constexpr float kSelfOscillationAmplitude = 0.52f;
constexpr float kLowCutoffBoost = 0.3f;  // the held amplitude rises by up to 30 % below 200 Hz
constexpr float kStartNudge = 0.0012f;

}  // namespace

float VirtualAnalogSynth::driveSample(float mix) {
    const float amount = clamp(drive, 0.0f, 1.0f);
    if (!(amount > kDriveThreshold)) return mix;
    if (driveCurve.input != amount) {
        const float gain = 1.0f + 18.0f * amount * amount;
        driveCurve.input = amount;
        driveCurve.output = {gain, std::max(std::tanh(gain), 0.0001f), std::sqrt(amount)};
    }
    const DriveCurve& curve = driveCurve.output;
    const float saturated = dsp::tanh(curve.gain * mix) / curve.normaliser;
    return mix + (saturated - mix) * curve.blend;
}

float VirtualAnalogSynth::filterSample(Voice& voice, float input, float cutoffHz,
                                       float resonanceAmount) {
    const float rate = static_cast<float>(sampleRate);
    const float fc = std::min(kMaximumCutoffRatio * rate, std::max(kMinimumCutoffHz, cutoffHz));
    if (voice.filterTuning.input != fc) {
        // The input fades in between 20 and 36 Hz of cutoff; below 200 Hz a self-oscillating
        // filter holds up to 30 % more amplitude.
        const float fade = clamp((fc - 20.0f) * 0.0625f, 0.0f, 1.0f);
        voice.filterTuning.input = fc;
        voice.filterTuning.output = {
            std::tan(static_cast<float>(dsp::kPi) * fc / rate), smoothStep(fade),
            smoothStep(1.0f - clamp((fc - 20.0f) / 180.0f, 0.0f, 1.0f))};
    }
    const FilterTuning& tuning = voice.filterTuning.output;
    const float g = tuning.gain;

    const float r = clamp(resonanceAmount, 0.0f, 1.0f);
    if (filterResonanceCurve.input != r) {
        filterResonanceCurve.input = r;
        filterResonanceCurve.output = {
            2.0f * (1.0f - r) * (1.0f - r),
            smoothStep(clamp((r - kSelfOscillationStart) / 0.06f, 0.0f, 1.0f))};
    }
    const float q = filterResonanceCurve.output.selfOscillation;
    float damping = filterResonanceCurve.output.damping;

    const float x = clamp(input, -kInputLimit, kInputLimit) * tuning.inputFade;
    if (q > 0.0f) {
        const float target = kSelfOscillationAmplitude * (1.0f + kLowCutoffBoost * q * tuning.lowness);
        float amplitude = std::hypot(voice.filterBand, voice.filterLow);
        if (q > 0.0001f && amplitude < 0.0008f) {
            voice.filterBand += q * ((voice.noiseState & 1u) ? -kStartNudge : kStartNudge);
            amplitude = std::hypot(voice.filterBand, voice.filterLow);
        }
        // Negative damping while the ring is below its target amplitude, positive above it.
        const float error = clamp((target - amplitude) / target, -1.0f, 1.0f);
        damping -= 0.08f * q * error;
    }

    const float band =
        (voice.filterBand + g * (x - voice.filterLow)) / (1.0f + g * (g + damping));
    const float low = voice.filterLow + g * band;
    voice.filterBand = clamp(2.0f * band - voice.filterBand, -kStateLimit, kStateLimit);
    voice.filterLow = clamp(2.0f * low - voice.filterLow, -kStateLimit, kStateLimit);
    return clamp(low, -kStateLimit, kStateLimit);
}

}  // namespace audio
