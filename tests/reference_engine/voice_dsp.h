// FROZEN REFERENCE: the engine as it rendered before voices moved into SIMD lanes; tests compare
// the engine against it. Never edit, never format: its sound is the contract.
// The per-sample cores of a voice (envelope step, LFO, oscillators, noise, drive, filter) as
// inline functions of their state and precomputed coefficients. The engine's public operations
// and its render loop both call these, so there is one definition of each sound.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/reference_engine/dsp_math.h"
#include "tests/reference_engine/virtual_analog_synth.h"

namespace reference::dsp {

using EnvelopeStage = VirtualAnalogSynth::EnvelopeStage;

// ---- Envelopes ----

inline constexpr float kDecayEndDistance = 0.0001f;
inline constexpr float kReleaseEndLevel = 0.00001f;
// Even a release that starts from 0 moves, so it always reaches Idle.
inline constexpr float kMinimumReleaseStep = 0.0000001f;

inline float stepEnvelope(float& level, EnvelopeStage& stage, float releaseStep,
                          const EnvelopeRates& rates) {
    // A held note spends nearly all its samples in Sustain: test for it before the others.
    if (stage == EnvelopeStage::Sustain) {
        level = rates.sustain;
        return level;
    }
    switch (stage) {
        case EnvelopeStage::Attack:
            level += rates.attackStep;
            if (level >= 1.0f) {
                level = 1.0f;
                stage = EnvelopeStage::Decay;
                return 1.0f;
            }
            return smoothStep(level);  // an S-shaped rise over the linear ramp
        case EnvelopeStage::Decay:
            level += (rates.sustain - level) / rates.decayDivisor;
            if (std::fabs(level - rates.sustain) < kDecayEndDistance) {
                level = rates.sustain;
                stage = EnvelopeStage::Sustain;
            }
            return level;
        case EnvelopeStage::Sustain:
            level = rates.sustain;
            return level;
        case EnvelopeStage::Release:
            level = std::max(level - std::max(releaseStep, kMinimumReleaseStep), 0.0f);
            if (level <= kReleaseEndLevel) {
                level = 0.0f;
                stage = EnvelopeStage::Idle;
                return 0.0f;
            }
            return level;
        case EnvelopeStage::Idle:
            level = 0.0f;
            return 0.0f;
    }
    return level;
}

// ---- LFOs ----

// Advances an LFO's phase; a sample-and-hold LFO draws a new held value when its cycle ends.
// Returns whether it drew one.
inline bool advanceLfo(double& phase, std::uint32_t& random, float& held, float increment,
                       VaLfoShape shape) {
    const double old = phase;
    phase = advancePhase(old, static_cast<double>(increment));
    if (phase < old && shape == VaLfoShape::SampleAndHold) {
        random = xorshift32(random);
        held = bipolarFromLowBits(random);
        return true;
    }
    return false;
}

inline float lfoValue(VaLfoShape shape, double phase, float held) {
    switch (shape) {
        case VaLfoShape::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        case VaLfoShape::Triangle:
            return static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5));
        case VaLfoShape::Saw:
            return static_cast<float>(2.0 * phase - 1.0);
        case VaLfoShape::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case VaLfoShape::SampleAndHold:
            return held;
    }
    return 0.0f;
}

// ---- Oscillators ----

inline constexpr int kUnisonCount = 5;
inline constexpr int kMainPhase = 2;

// Unison detune of each phase element in octaves (about −12.6, −4.9, 0, +5.8 and +14 cents),
// and the speed of each element relative to the main phase, 2^detune.
inline constexpr double kUnisonDetuneOctaves[kUnisonCount] = {-0.0105, -0.0041, 0.0, 0.0048,
                                                              0.0117};
inline const std::array<double, kUnisonCount> kUnisonRatios = [] {
    std::array<double, kUnisonCount> ratios{};
    for (int k = 0; k < kUnisonCount; ++k)
        ratios[k] = std::exp2(kUnisonDetuneOctaves[k]);
    return ratios;
}();

// The polynomial correction for a unit step at t = 0, for an oscillator advancing d per sample.
inline double stepResidual(double t, double d) {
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

inline double sawSample(double t, double d) {
    const double naive = 2.0 * t - 1.0;
    return d > 0.0 ? naive - stepResidual(t, d) : naive;
}

// The rising edge at t = 0 and the falling edge at t = pw are corrected independently.
inline double pulseSample(double t, double d, float pulseWidth) {
    double value = pulseWidth > t ? 1.0 : -1.0;
    if (d > 0.0) {
        value += stepResidual(t, d);
        value -= stepResidual(wrapUnit(t - pulseWidth), d);
    }
    return value;
}

// Odd sine harmonics up to 0.48 of the rate (at least the fundamental); oscillators.cpp.
float triangleSample(double t, double d);

inline double metalSample(double t, double d) {
    const double u = wrapUnit(3.017 * t + 0.13);
    const double ring = std::sin(kTwoPi * t) * std::sin(kTwoPi * u) * 1.8;
    return std::tanh(ring + 0.55 * sawSample(t, d));
}

// One waveform (Super asked for directly is a plain saw) at t in [0, 1).
inline float waveformValue(int waveform, double t, double d, float pulseWidth) {
    switch (static_cast<VaWaveform>(waveform)) {
        case VaWaveform::Saw:
        case VaWaveform::Super:
            return static_cast<float>(sawSample(t, d));
        case VaWaveform::Pulse:
            return static_cast<float>(pulseSample(t, d, pulseWidth));
        case VaWaveform::Triangle:
            return triangleSample(t, d);
        case VaWaveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * t));
        case VaWaveform::Metal:
            return static_cast<float>(metalSample(t, d));
    }
    return 0.0f;
}

// The increments of the five unison phases for a main increment d.
inline void unisonIncrements(double d, double* increments) {
    for (int k = 0; k < kUnisonCount; ++k)
        increments[k] = kUnisonRatios[k] * d;
}

// The five unison saws, each band-limited for its own increment, averaged. The phases lie in
// [0, 1), so without an offset they are read as they are.
inline float superSample(const double* phases, double offset, const double* increments) {
    double sum = 0.0;
    if (offset == 0.0) {
        for (int k = 0; k < kUnisonCount; ++k)
            sum += sawSample(phases[k], increments[k]);
    } else {
        for (int k = 0; k < kUnisonCount; ++k) {
            sum += sawSample(unitFraction(phases[k] + offset), increments[k]);
        }
    }
    return static_cast<float>(sum / kUnisonCount);
}

// One oscillator sample read at the phases plus offset, then the five phases advance by their
// increments. The phases must lie in [0, 1) and the increments below one cycle, as they always
// do in a voice.
inline float oscillatorSample(double* phases, const double* increments, const ShapeMorph& morph,
                              float pulseWidth, double offset, bool& wrapped) {
    const double d = increments[kMainPhase];
    const double mainPhase =
        offset == 0.0 ? phases[kMainPhase] : unitFraction(phases[kMainPhase] + offset);
    constexpr int kSuper = static_cast<int>(VaWaveform::Super);
    const float first = morph.waveform == kSuper
                            ? superSample(phases, offset, increments)
                            : waveformValue(morph.waveform, mainPhase, d, pulseWidth);
    float result = first;
    // Exactly on a step the weight is 0 and the next waveform cannot change the result.
    if (morph.weight > 0.0f) {
        const int next = std::min(morph.waveform + 1, 5);
        const float second = next == kSuper ? superSample(phases, offset, increments)
                                            : waveformValue(next, mainPhase, d, pulseWidth);
        result = first + morph.weight * (second - first);
    }
    const double oldMain = phases[kMainPhase];
    for (int k = 0; k < kUnisonCount; ++k) {
        const double next = phases[k] + increments[k];
        phases[k] = next >= 1.0 ? next - 1.0 : next;
    }
    wrapped = phases[kMainPhase] < oldMain;
    return result;
}

// ---- Noise ----

inline float noiseSample(std::uint32_t& state, float& pinkState, VaNoiseType type) {
    const std::uint32_t x = xorshift32(state);
    state = x;
    const float white = bipolarFromLowBits(x);
    switch (type) {
        case VaNoiseType::White:
            return white;
        case VaNoiseType::Pink:
            pinkState += (white - pinkState) * 0.055f;  // one-pole low-pass
            return clamp(pinkState * 2.8f, -1.0f, 1.0f);
        default:
            return (x & 0x8000u) ? 1.0f : -1.0f;
    }
}

// ---- Drive ----

// Normalised so that an input of 1 maps to 1, blended in faster than the drive setting.
inline float saturate(float mix, const DriveCurve& curve) {
    const float saturated = tanh(curve.gain * mix) / curve.normaliser;
    return mix + (saturated - mix) * curve.blend;
}

// ---- Filter ----

inline constexpr float kFilterStateLimit = 12.0f;
inline constexpr float kFilterInputLimit = 8.0f;
inline constexpr float kSelfOscillationAmplitude = 0.52f;
inline constexpr float kLowCutoffBoost = 0.3f;  // the held amplitude rises up to 30 % below 200 Hz
inline constexpr float kStartNudge = 0.0012f;

// One sample of the trapezoidal state-variable low-pass. In the self-oscillation range the
// damping turns negative while the ring is below its target amplitude and positive above it.
inline float filterStep(float& band, float& low, std::uint32_t noiseState, float input,
                        const FilterTuning& tuning, const ResonanceCurve& resonance) {
    const float g = tuning.gain;
    const float q = resonance.selfOscillation;
    float damping = resonance.damping;
    const float x = clamp(input, -kFilterInputLimit, kFilterInputLimit) * tuning.inputFade;
    if (q > 0.0f) {
        const float target =
            kSelfOscillationAmplitude * (1.0f + kLowCutoffBoost * q * tuning.lowness);
        float amplitude = std::hypot(band, low);
        if (q > 0.0001f && amplitude < 0.0008f) {
            band += q * ((noiseState & 1u) ? -kStartNudge : kStartNudge);
            amplitude = std::hypot(band, low);
        }
        const float error = clamp((target - amplitude) / target, -1.0f, 1.0f);
        damping -= 0.08f * q * error;
    }
    const float b = (band + g * (x - low)) / (1.0f + g * (g + damping));
    const float y = low + g * b;
    band = clamp(2.0f * b - band, -kFilterStateLimit, kFilterStateLimit);
    low = clamp(2.0f * y - low, -kFilterStateLimit, kFilterStateLimit);
    return clamp(y, -kFilterStateLimit, kFilterStateLimit);
}

}  // namespace reference::dsp
