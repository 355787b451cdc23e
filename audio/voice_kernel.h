// The voice render loop on four voices at once, one lane each: envelopes, LFO routing, pitch,
// oscillators, noise, mixer, drive, filter, amplifier and pan, frame by frame. Voices in
// different stages, on different waveforms or shapes share the lanes: each step computes what
// any lane needs and every lane keeps what it would have computed alone, in the same order of
// operations as the per-sample functions of voice_dsp.h, so the result is that of the scalar
// engine. Included once per instruction set (see lane_vector.h).
#pragma once

#include "audio/lane_math.h"
#include "audio/voice_lanes.h"

namespace audio::KELO_LANE_ISA {

using Stage = std::int32_t;
inline constexpr Stage kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3, kIdle = 4;

// Double-precision phases of one oscillator's five unison elements (element 2 the main one).
struct Phases {
    D element[5];
};

// All per-lane state of a group, loaded into vectors for the length of a block.
struct Lanes {
    Phases osc[2];
    Phases increment[2];
    D lfoPhase[2];
    F lfoHeld[2];
    U lfoRandom[2];
    I ampStage, filterStage;
    F ampLevel, filterLevel, ampReleaseStep, filterReleaseStep;
    F filterBand, filterLow, pinkState;
    U noiseState;
    I note;
    F velocityGain;
    F pitchSemitones;
    D pitchRatio[2];
    F cutoffOctavesInput, cutoffOctavesOutput;
    F tuningInput, tuningGain, tuningInputFade, tuningLowness;
};

inline void loadLanes(const VoiceGroup& g, Lanes& v) {
    for (int k = 0; k < 5; ++k) {
        v.osc[0].element[k] = load<D>(g.osc1Phase[k]);
        v.osc[1].element[k] = load<D>(g.osc2Phase[k]);
        v.increment[0].element[k] = load<D>(g.increment[0][k]);
        v.increment[1].element[k] = load<D>(g.increment[1][k]);
    }
    for (int i = 0; i < 2; ++i) {
        v.lfoPhase[i] = load<D>(g.lfoPhase[i]);
        v.lfoHeld[i] = load<F>(g.lfoHeld[i]);
        v.lfoRandom[i] = load<U>(g.lfoRandom[i]);
        v.pitchRatio[i] = load<D>(g.pitchRatio[i]);
    }
    v.ampStage = load<I>(g.ampStage);
    v.filterStage = load<I>(g.filterStage);
    v.ampLevel = load<F>(g.ampLevel);
    v.filterLevel = load<F>(g.filterLevel);
    v.ampReleaseStep = load<F>(g.ampReleaseStep);
    v.filterReleaseStep = load<F>(g.filterReleaseStep);
    v.filterBand = load<F>(g.filterBand);
    v.filterLow = load<F>(g.filterLow);
    v.pinkState = load<F>(g.pinkState);
    v.noiseState = load<U>(g.noiseState);
    v.note = load<I>(g.note);
    v.velocityGain = load<F>(g.velocityGain);
    v.pitchSemitones = load<F>(g.pitchSemitones);
    v.cutoffOctavesInput = load<F>(g.cutoffOctavesInput);
    v.cutoffOctavesOutput = load<F>(g.cutoffOctavesOutput);
    v.tuningInput = load<F>(g.tuningInput);
    v.tuningGain = load<F>(g.tuningGain);
    v.tuningInputFade = load<F>(g.tuningInputFade);
    v.tuningLowness = load<F>(g.tuningLowness);
}

inline void storeLanes(const Lanes& v, VoiceGroup& g) {
    for (int k = 0; k < 5; ++k) {
        store(g.osc1Phase[k], v.osc[0].element[k]);
        store(g.osc2Phase[k], v.osc[1].element[k]);
        store(g.increment[0][k], v.increment[0].element[k]);
        store(g.increment[1][k], v.increment[1].element[k]);
    }
    for (int i = 0; i < 2; ++i) {
        store(g.lfoPhase[i], v.lfoPhase[i]);
        store(g.lfoHeld[i], v.lfoHeld[i]);
        store(g.lfoRandom[i], v.lfoRandom[i]);
        store(g.pitchRatio[i], v.pitchRatio[i]);
    }
    store(g.ampStage, v.ampStage);
    store(g.filterStage, v.filterStage);
    store(g.ampLevel, v.ampLevel);
    store(g.filterLevel, v.filterLevel);
    store(g.ampReleaseStep, v.ampReleaseStep);
    store(g.filterReleaseStep, v.filterReleaseStep);
    store(g.filterBand, v.filterBand);
    store(g.filterLow, v.filterLow);
    store(g.pinkState, v.pinkState);
    store(g.noiseState, v.noiseState);
    store(g.note, v.note);
    store(g.velocityGain, v.velocityGain);
    store(g.pitchSemitones, v.pitchSemitones);
    store(g.cutoffOctavesInput, v.cutoffOctavesInput);
    store(g.cutoffOctavesOutput, v.cutoffOctavesOutput);
    store(g.tuningInput, v.tuningInput);
    store(g.tuningGain, v.tuningGain);
    store(g.tuningInputFade, v.tuningInputFade);
    store(g.tuningLowness, v.tuningLowness);
}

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

// One envelope step for every lane from the stage it is in (dsp::stepEnvelope); returns the
// output.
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

// ---- Oscillators ----

// The polynomial correction for a unit step at t = 0 (dsp::stepResidual).
KELO_LANE_INLINE D stepResidual(D t, D d) {
    const L low = t < d;
    const L high = t > 1.0 - d;
    if (!any(low | high)) return splat(0.0);
    const D x = t / d;
    const D y = (t - 1.0) / d;
    const D rising = (2.0 * x - x * x) - 1.0;
    const D falling = (y * y + 2.0 * y) + 1.0;
    return select(low, rising, select(high, falling, splat(0.0)));
}

KELO_LANE_INLINE D sawSample(D t, D d) {
    return (2.0 * t - 1.0) - stepResidual(t, d);
}

KELO_LANE_INLINE D pulseSample(D t, D d, F pulseWidth) {
    const D width = toDouble(pulseWidth);
    D value = select(width > t, splat(1.0), splat(-1.0));
    value += stepResidual(t, d);
    return value - stepResidual(wrapNear(t - width), d);
}

// Odd harmonics up to 0.48 of the rate, each lane to its own limit (dsp::triangleSample).
KELO_LANE_INLINE F triangleSample(D t, D d) {
    const D limit = floor(0.48 / maxOf(d, splat(0.000001)));
    const I highest = truncateToInt(clampLanes(limit, splat(1.0), splat(63.0)));
    int most = highest[0];
    for (int lane = 1; lane < kLanes; ++lane)
        most = highest[lane] > most ? highest[lane] : most;
    const float* coefficients = dsp::vintageTriangleCoefficients();
    const D sine = sin(dsp::kTwoPi * t);
    const D twiceCos2 = 2.0 * (1.0 - 2.0 * sine * sine);
    D previous = -sine;
    D current = sine;
    F sum = splat(0.0f);
    for (int i = 0; 2 * i + 1 <= most; ++i) {
        const F added = sum + coefficients[i] * toFloat(current);
        sum = select(2 * i + 1 <= highest, added, sum);
        const D next = twiceCos2 * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

KELO_LANE_INLINE D metalSample(D t, D d) {
    const D u = wrapUnit(3.017 * t + 0.13);
    const D ring = sin(dsp::kTwoPi * t) * sin(dsp::kTwoPi * u) * 1.8;
    return tanh(ring + 0.55 * sawSample(t, d));
}

// The five unison saws read at their phases plus offset, averaged.
KELO_LANE_INLINE F superSample(const Phases& phases, const D* offset, const Phases& increments) {
    D sum = splat(0.0);
    for (int k = 0; k < 5; ++k) {
        const D t = offset ? wrapAny(phases.element[k] + *offset) : phases.element[k];
        sum += sawSample(t, increments.element[k]);
    }
    return toFloat(sum / 5.0);
}

// The shape position of each lane as a waveform and the weight of the next (shapeMorph).
struct MorphLanes {
    I waveform;
    F weight;
    bool uniform;  // every lane on the same waveforms with the same weight
};

KELO_LANE_INLINE MorphLanes morphLanes(F shape) {
    const F position = clampLanes(shape, splat(0.0f), splat(1.0f)) * 5.0f;
    const I waveform = truncateToInt(floor(position));
    const F x =
        clampLanes((position - toFloat(waveform) - 0.38f) / 0.24f, splat(0.0f), splat(1.0f));
    return {waveform, smoothStep(x), false};
}

// One waveform for every lane at its phase t (main increment d).
KELO_LANE_INLINE F waveformLanes(int waveform, const Phases& phases, const D* offset,
                                 const Phases& increments, D t, F pulseWidth) {
    const D d = increments.element[2];
    switch (waveform) {
        case 0:
            return toFloat(sawSample(t, d));
        case 1:
            return toFloat(pulseSample(t, d, pulseWidth));
        case 2:
            return triangleSample(t, d);
        case 3:
            return toFloat(sin(dsp::kTwoPi * t));
        case 4:
            return superSample(phases, offset, increments);
        default:
            return toFloat(metalSample(t, d));
    }
}

// One oscillator sample for every lane, read at its phases plus offset (none when offset is
// null), then the phases advance. Each waveform that some lane
// needs is computed for all lanes.
KELO_LANE_INLINE F oscillatorSample(Phases& phases, const Phases& increments,
                                    const MorphLanes& morph, F pulseWidth, const D* offset,
                                    L& wrapped) {
    const D t = offset ? wrapAny(phases.element[2] + *offset) : phases.element[2];
    const I blends = morph.weight > 0.0f;
    const I next = select(morph.waveform < 5, morph.waveform + 1, splat(5));
    F result;
    if (morph.uniform) {
        const F first = waveformLanes(morph.waveform[0], phases, offset, increments, t, pulseWidth);
        result = first;
        if (blends[0]) {
            const F second = waveformLanes(next[0], phases, offset, increments, t, pulseWidth);
            result = first + morph.weight * (second - first);
        }
    } else {
        unsigned needed = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            needed |= 1u << morph.waveform[lane];
            if (blends[lane]) needed |= 1u << next[lane];
        }
        F first = splat(0.0f);
        F second = splat(0.0f);
        for (int w = 0; w < 6; ++w) {
            if ((needed & (1u << w)) == 0) continue;
            const F value = waveformLanes(w, phases, offset, increments, t, pulseWidth);
            first = select(morph.waveform == w, value, first);
            second = select(next == w, value, second);
        }
        result = select(blends, first + morph.weight * (second - first), first);
    }
    const D oldMain = phases.element[2];
    for (int k = 0; k < 5; ++k) {
        phases.element[k] = wrapOnce(phases.element[k] + increments.element[k]);
    }
    wrapped = phases.element[2] < oldMain;
    return result;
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

// ---- Pitch ----

// Oscillator increments, recomputed in the lanes whose pitch or tuning moved.
KELO_LANE_INLINE void updatePitch(Lanes& v, const LaneSettings& s, F pitchModulation) {
    const F semitones = (toFloat(v.note - 69) + s.pitchBend) + pitchModulation;
    const L moved = wide(semitones != v.pitchSemitones) | (v.pitchRatio[0] != s.tuneRatio[0]) |
                    (v.pitchRatio[1] != s.tuneRatio[1]);
    if (!any(moved)) return;
    const D baseHz = 440.0 * exp2(toDouble(semitones) / 12.0);
    for (int index = 0; index < 2; ++index) {
        const D hz = baseHz * s.tuneRatio[index];
        const D limited = minOf(splat(0.44 * s.rate), maxOf(splat(1.0), hz)) / s.rate;
        for (int k = 0; k < 5; ++k) {
            D& increment = v.increment[index].element[k];
            increment = select(moved, s.unisonRatio[k] * limited, increment);
        }
        v.pitchRatio[index] = select(moved, splat(s.tuneRatio[index]), v.pitchRatio[index]);
    }
    v.pitchSemitones = select(narrow(moved), semitones, v.pitchSemitones);
}

// ---- The voice loop ----

struct Modulation {
    F pitch, shape, pulseWidth, cutoff, amp, pan;
};

inline void renderGroup(VoiceGroup& group, const LaneSettings* settings, int settingsStride,
                        int frames, GroupOutput& out) {
    Lanes v;
    loadLanes(group, v);
    I alive = load<I>(group.hasVoice);
    for (int lane = 0; lane < kLanes; ++lane)
        out.endFrame[lane] = alive[lane] ? frames : 0;

    for (int frame = 0; frame < frames; ++frame) {
        const LaneSettings& s = settings[frame * settingsStride];
        const F ampOut = stepEnvelope(v.ampLevel, v.ampStage, v.ampReleaseStep, s.amp);
        const F filterOut =
            stepEnvelope(v.filterLevel, v.filterStage, v.filterReleaseStep, s.filter);
        const I ended = alive & (v.ampStage == kIdle);
        if (any(ended)) {
            // The voice stops here with its state as it is now.
            for (int lane = 0; lane < kLanes; ++lane) {
                if (!ended[lane]) continue;
                out.endFrame[lane] = frame;
                storeLanes(v, out.ended[lane]);
            }
            alive &= ~ended;
        }
        if (!any(alive)) {
            for (int rest = frame; rest < frames; ++rest) {
                store(out.left[rest], splat(0.0f));
                store(out.right[rest], splat(0.0f));
                store(out.delayModulation[0][rest], splat(0.0f));
                store(out.delayModulation[1][rest], splat(0.0f));
            }
            break;
        }

        Modulation mod{};
        I drew[2];
        for (int index = 0; index < 2; ++index) {
            drew[index] = advanceLfo(v.lfoPhase[index], v.lfoRandom[index], v.lfoHeld[index],
                                     s.lfoIncrement[index], s.lfoShape[index]);
        }
        // At amount 0 an LFO moves nothing (it still counts towards the delay's average).
        F toDelay[2] = {splat(0.0f), splat(0.0f)};
        for (int index = 0; index < s.routedLfoCount; ++index) {
            const int lfo = s.routedLfos[index];
            const float amount = s.lfoAmount[lfo];
            F x = v.lfoHeld[lfo];
            if (amount != 0.0f) {
                x = select(drew[lfo], x, lfoValue(s.lfoShape[lfo], v.lfoPhase[lfo], x));
            }
            const F m = amount * x;
            switch (s.lfoDestination[lfo]) {
                case VaLfoDestination::Pitch:
                    mod.pitch += dsp::kLfoPitchSemitones * m;
                    break;
                case VaLfoDestination::Shape:
                    mod.shape += dsp::kLfoShapeDepth * m;
                    break;
                case VaLfoDestination::PulseWidth:
                    mod.pulseWidth += dsp::kLfoPulseWidthDepth * m;
                    break;
                case VaLfoDestination::Cutoff:
                    mod.cutoff += dsp::kLfoCutoffOctaves * m;
                    break;
                case VaLfoDestination::Amp:
                    mod.amp += dsp::kLfoAmpDepth * m;
                    break;
                case VaLfoDestination::Pan:
                    mod.pan += dsp::kLfoPanDepth * m;
                    break;
                case VaLfoDestination::Delay:
                    toDelay[index] = select(alive, m, splat(0.0f));
                    break;
            }
        }
        store(out.delayModulation[0][frame], toDelay[0]);
        store(out.delayModulation[1][frame], toDelay[1]);

        updatePitch(v, s, mod.pitch);
        const F width = clampLanes(s.pulseWidth + mod.pulseWidth, splat(0.05f), splat(0.95f));

        const bool shapeMoves = s.modulates[int(VaLfoDestination::Shape)];
        MorphLanes morph[2];
        for (int index = 0; index < 2; ++index) {
            morph[index] = shapeMoves ? morphLanes(s.oscillatorShape[index] + mod.shape)
                                      : MorphLanes{splat(s.morph[index].waveform),
                                                   splat(s.morph[index].weight), true};
        }
        L osc1Wrapped;
        const F s1 =
            oscillatorSample(v.osc[0], v.increment[0], morph[0], width, nullptr, osc1Wrapped);
        const F crossMod = s.crossMod * s1 * dsp::kCrossModCycles;
        if (s.sync > 0.0f && any(osc1Wrapped)) {
            const double keep = 1.0 - static_cast<double>(s.sync);
            for (D& phase : v.osc[1].element)
                phase = select(osc1Wrapped, phase * keep, phase);
        }
        // Without cross-modulation the offset is 0 and the phases are read as they are. With
        // it, the offset stays below 0.2 × |s1|, far below a cycle.
        const D offset = toDouble(crossMod);
        L osc2Wrapped;
        const F s2 = oscillatorSample(v.osc[1], v.increment[1], morph[1], width,
                                      s.crossMod != 0.0f ? &offset : nullptr, osc2Wrapped);
        const F noise = noiseSample(v.noiseState, v.pinkState, s.noiseType);

        const F mix = s1 * s.mixer[0] + s2 * s.mixer[1] + noise * s.mixer[2];

        const F octaves = filterOut * s.envelopeAmount * dsp::kFilterEnvelopeOctaves + mod.cutoff +
                          toFloat(v.note - 60) * s.keyTracking / 12.0f;
        const I octavesMoved = octaves != v.cutoffOctavesInput;
        if (any(octavesMoved)) {
            v.cutoffOctavesInput = octaves;
            v.cutoffOctavesOutput =
                select(octavesMoved, exp2LikeLibrary(octaves), v.cutoffOctavesOutput);
        }
        const F cutoffHz = s.cutoffBaseHz * v.cutoffOctavesOutput;

        const F driven = s.drive ? saturate(mix, s.driveCurve) : mix;
        const F fc = minOf(splat(s.maximumCutoffHz), maxOf(splat(18.0f), cutoffHz));
        const I tuningMoved = fc != v.tuningInput;
        if (any(tuningMoved)) {
            // The input fades in between 20 and 36 Hz of cutoff; below 200 Hz a self-oscillating
            // filter holds up to 30 % more amplitude.
            const float pi = static_cast<float>(dsp::kPi);
            const F fade = clampLanes((fc - 20.0f) * 0.0625f, splat(0.0f), splat(1.0f));
            const F lowness =
                smoothStep(1.0f - clampLanes((fc - 20.0f) / 180.0f, splat(0.0f), splat(1.0f)));
            v.tuningInput = fc;
            v.tuningGain = select(tuningMoved, tanLikeLibrary(pi * fc / static_cast<float>(s.rate)),
                                  v.tuningGain);
            v.tuningInputFade = select(tuningMoved, smoothStep(fade), v.tuningInputFade);
            v.tuningLowness = select(tuningMoved, lowness, v.tuningLowness);
        }
        const F filtered = filterStep(v.filterBand, v.filterLow, v.noiseState, driven, v.tuningGain,
                                      v.tuningInputFade, v.tuningLowness, s.resonance);
        const F amp = 1.0f + mod.amp;
        const F level = filtered * v.velocityGain * ampOut * s.pressureGain *
                        select(0.0f < amp, amp, splat(0.0f));
        F panLeft = splat(s.centreGain);
        F panRight = panLeft;
        if (s.modulates[int(VaLfoDestination::Pan)]) {
            const F pan = clampLanes(0.5f + mod.pan, splat(0.0f), splat(1.0f));
            panLeft = sqrt(1.0f - pan);
            panRight = sqrt(pan);
        }
        store(out.left[frame], select(alive, panLeft * level, splat(0.0f)));
        store(out.right[frame], select(alive, panRight * level, splat(0.0f)));
    }
    storeLanes(v, group);
}

}  // namespace audio::KELO_LANE_ISA
