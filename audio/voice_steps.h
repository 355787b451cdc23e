// The per-sample steps of a voice on four lanes at once: envelopes, LFOs, noise, drive and the
// filter, each in the same order of operations as the one-voice-at-a-time engine had, so that
// every lane computes exactly what one voice would. Included once per instruction set
// (lane_vector.h).
#pragma once

#include "audio/lane_math.h"
#include "audio/voice_lanes.h"

namespace audio::KELO_LANE_ISA {

using Stage = std::int32_t;
inline constexpr Stage kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3, kIdle = 4;

KELO_LANE_INLINE F smoothStep(F x) {
    return ((3.0f - 2.0f * x) * x) * x;
}

KELO_LANE_INLINE U xorshift32(U x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

KELO_LANE_INLINE F bipolarFromLowBits(U x) {
    return toFloat(__builtin_convertvector(x & 0xFFFFu, I)) / 32767.5f - 1.0f;
}

// ---- Envelopes ----

// One envelope step for every lane from the stage it is in: an S-shaped attack, an exponential
// decay, a linear release. Returns the output, which differs from the level during the attack.
KELO_LANE_INLINE F stepEnvelope(F& level, I& stage, F releaseStep, const dsp::EnvelopeRates& r) {
    const F sustain = splat(r.sustain);
    // A held note spends nearly all its samples in Sustain.
    if (all(stage == kSustain)) {
        level = sustain;
        return sustain;
    }
    const I inAttack = stage == kAttack;
    const I inDecay = stage == kDecay;
    const I inRelease = stage == kRelease;
    // Sustain follows the knob, Idle stays at 0, any other stage value changes nothing; the
    // moving stages overwrite below.
    const I idle = stage == kIdle;
    F out = select(stage == kSustain, sustain, select(idle, splat(0.0f), level));
    F newLevel = out;
    I newStage = stage;
    if (any(inAttack)) {
        const F up = level + r.attackStep;
        const I top = up >= 1.0f;
        newLevel = select(inAttack, select(top, splat(1.0f), up), newLevel);
        newStage = select(inAttack & top, splat(kDecay), newStage);
        out = select(inAttack, select(top, splat(1.0f), smoothStep(up)), out);
    }
    if (any(inDecay)) {
        F down = level + (sustain - level) / r.decayDivisor;
        const I settled = abs(down - sustain) < dsp::kDecayEndDistance;
        down = select(settled, sustain, down);
        newLevel = select(inDecay, down, newLevel);
        newStage = select(inDecay & settled, splat(kSustain), newStage);
        out = select(inDecay, down, out);
    }
    if (any(inRelease)) {
        const F step = select(releaseStep < dsp::kMinimumReleaseStep,
                              splat(dsp::kMinimumReleaseStep), releaseStep);
        F down = level - step;
        down = select(down < 0.0f, splat(0.0f), down);
        const I ended = down <= dsp::kReleaseEndLevel;
        down = select(ended, splat(0.0f), down);
        newLevel = select(inRelease, down, newLevel);
        newStage = select(inRelease & ended, splat(kIdle), newStage);
        out = select(inRelease, down, out);
    }
    level = newLevel;
    stage = newStage;
    return out;
}

// ---- LFOs ----

// Advances an LFO's phase; a sample-and-hold LFO draws a new held value when its cycle ends.
// Returns the lanes that drew one.
KELO_LANE_INLINE I advanceLfo(D& phase, U& random, F& held, float increment, VaLfoShape shape) {
    const D old = phase;
    phase = wrapOnce(old + static_cast<double>(increment));  // the increment is under 1
    if (shape != VaLfoShape::SampleAndHold) return splat(0);
    const I drew = narrow(phase < old);
    if (any(drew)) {
        random = select(drew, xorshift32(random), random);
        held = select(drew, bipolarFromLowBits(random), held);
    }
    return drew;
}

KELO_LANE_INLINE F lfoValue(VaLfoShape shape, D phase, F held) {
    switch (shape) {
        case VaLfoShape::Sine:
            return toFloat(sin(dsp::kTwoPi * phase));
        case VaLfoShape::Triangle: {
            const D centred = phase - 0.5;
            return toFloat(1.0 - 4.0 * select(centred < 0.0, -centred, centred));
        }
        case VaLfoShape::Saw:
            return toFloat(2.0 * phase - 1.0);
        case VaLfoShape::Square:
            return select(narrow(phase < 0.5), splat(1.0f), splat(-1.0f));
        case VaLfoShape::SampleAndHold:
            return held;
    }
    return splat(0.0f);
}

// ---- Noise ----

KELO_LANE_INLINE F noiseSample(U& state, F& pinkState, VaNoiseType type) {
    const U x = xorshift32(state);
    state = x;
    const F white = bipolarFromLowBits(x);
    switch (type) {
        case VaNoiseType::White:
            return white;
        case VaNoiseType::Pink:
            pinkState += (white - pinkState) * 0.055f;
            return clampLanes(pinkState * 2.8f, splat(-1.0f), splat(1.0f));
        default:
            return select((x & 0x8000u) != 0, splat(1.0f), splat(-1.0f));
    }
}

// ---- Drive ----

// dsp::tanh on every lane.
KELO_LANE_INLINE F fastTanh(F x) {
    const F e = expLikeLibrary(2.0f * x);
    F t = (e - 1.0f) / (e + 1.0f);
    t = select(x > 10.0f, splat(1.0f), t);
    t = select(x < -10.0f, splat(-1.0f), t);
    return select(abs(x) < 0.0001f, x - x * x * x / 3.0f, t);
}

KELO_LANE_INLINE F saturate(F mix, const dsp::DriveCurve& curve) {
    const F saturated = fastTanh(curve.gain * mix) / curve.normaliser;
    return mix + (saturated - mix) * curve.blend;
}

// ---- Filter ----

KELO_LANE_INLINE F filterStep(F& band, F& low, U noiseState, F input, F gain, F inputFade,
                              F lowness, const dsp::ResonanceCurve& resonance) {
    const float q = resonance.selfOscillation;
    F damping = splat(resonance.damping);
    const F x = clampLanes(input, splat(-dsp::kFilterInputLimit), splat(dsp::kFilterInputLimit)) *
                inputFade;
    if (q > 0.0f) {
        const F target =
            dsp::kSelfOscillationAmplitude * (1.0f + dsp::kLowCutoffBoost * q * lowness);
        F amplitude = hypot(band, low);
        if (q > 0.0001f) {
            const I quiet = amplitude < 0.0008f;
            if (any(quiet)) {
                const F nudge = select((noiseState & 1u) != 0, splat(-dsp::kStartNudge),
                                       splat(dsp::kStartNudge));
                band = select(quiet, band + q * nudge, band);
                amplitude = select(quiet, hypot(band, low), amplitude);
            }
        }
        const F error = clampLanes((target - amplitude) / target, splat(-1.0f), splat(1.0f));
        damping -= 0.08f * q * error;
    }
    const F b = (band + gain * (x - low)) / (1.0f + gain * (gain + damping));
    const F y = low + gain * b;
    const F limit = splat(dsp::kFilterStateLimit);
    band = clampLanes(2.0f * b - band, -limit, limit);
    low = clampLanes(2.0f * y - low, -limit, limit);
    return clampLanes(y, -limit, limit);
}

}  // namespace audio::KELO_LANE_ISA
