// The voice render loop on four voices at once, one lane each: envelopes, LFO routing, pitch,
// oscillators, noise, mixer, drive, filter, amplifier and pan, frame by frame. Voices in
// different stages, on different waveforms or shapes share the lanes: each step computes what
// any lane needs and every lane keeps what it would have computed alone, in the same order of
// operations as the one-voice-at-a-time engine before it (tests/reference_engine), so the result
// is that engine's. Included once per instruction set (see lane_vector.h).
#pragma once

#include "audio/oscillator_steps.h"
#include "audio/voice_steps.h"

namespace audio::KELO_LANE_ISA {

// All per-lane state of a group, loaded into vectors for the length of a block.
struct Lanes {
    // Element 2 of the five unison phases is the main one, which the triangle shortcut in
    // renderGroup reads directly.
    Phases osc[2];
    // Kept from block to block and valid only for the pitch in pitchSemitones and pitchRatio.
    // updatePitch replaces the increments together with those two keys.
    Phases increment[2];
    D lfoPhase[2];
    F lfoHeld[2];
    U lfoRandom[2];
    I ampStage, filterStage;
    F ampLevel, filterLevel, ampReleaseStep, filterReleaseStep;
    F filterBand, filterLow, pinkState;
    U noiseState;
    F notePitch;
    F velocityGain;
    F pitchSemitones;
    D pitchRatio[2];
    // The input is the key and the output is 2^input for it. The two must change together, or a
    // lane would reuse a factor that belongs to another modulation.
    F cutoffOctavesInput, cutoffOctavesOutput;
    // tuningInput is the limited cutoff in hertz from which the gain, the input fade and the
    // lowness were last worked out.
    F tuningInput, tuningGain, tuningInputFade, tuningLowness;
};

// Mirrors storeLanes field by field. A field added to only one of the two would lose its progress
// at the end of a block. hasVoice is not part of the lanes; renderGroup reads it itself.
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
    v.notePitch = load<F>(g.notePitch);
    v.velocityGain = load<F>(g.velocityGain);
    v.pitchSemitones = load<F>(g.pitchSemitones);
    v.cutoffOctavesInput = load<F>(g.cutoffOctavesInput);
    v.cutoffOctavesOutput = load<F>(g.cutoffOctavesOutput);
    v.tuningInput = load<F>(g.tuningInput);
    v.tuningGain = load<F>(g.tuningGain);
    v.tuningInputFade = load<F>(g.tuningInputFade);
    v.tuningLowness = load<F>(g.tuningLowness);
}

// Writes all lanes, including the memo keys with their results, so that the next block can go on
// without recomputing. It serves both the end of a block and the snapshot of a voice that ends
// inside one, and leaves hasVoice as it was.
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
    store(g.notePitch, v.notePitch);
    store(g.velocityGain, v.velocityGain);
    store(g.pitchSemitones, v.pitchSemitones);
    store(g.cutoffOctavesInput, v.cutoffOctavesInput);
    store(g.cutoffOctavesOutput, v.cutoffOctavesOutput);
    store(g.tuningInput, v.tuningInput);
    store(g.tuningGain, v.tuningGain);
    store(g.tuningInputFade, v.tuningInputFade);
    store(g.tuningLowness, v.tuningLowness);
}

// ---- Pitch ----

// Oscillator increments, recomputed in the lanes whose pitch or tuning moved.
KELO_LANE_INLINE void updatePitch(Lanes& v, const LaneSettings& s, F pitchModulation) {
    // Semitones from A4, MIDI note 69: note 81 without bend or modulation gives 12, and so 880 Hz
    // before the tune ratio.
    const F semitones = ((v.notePitch - 69.0f) + s.pitchBend) + pitchModulation;
    // The mask is as wide as a double because it selects among double increments; narrow brings it
    // back to float width for pitchSemitones. A changed tune ratio marks all lanes, a changed
    // pitch just its own.
    const L moved = wide(semitones != v.pitchSemitones) | (v.pitchRatio[0] != s.tuneRatio[0]) |
                    (v.pitchRatio[1] != s.tuneRatio[1]);
    if (!any(moved)) return;
    const D baseHz = 440.0 * exp2(toDouble(semitones) / 12.0);
    for (int index = 0; index < 2; ++index) {
        const D hz = baseHz * s.tuneRatio[index];
        // Keeps the frequency between 1 Hz and 0.44 of the sample rate, then turns it into cycles
        // per sample: at 48000 Hz the top is 21120 Hz, or 0.44. The unison ratios multiply
        // afterwards, so a ratio above 1 can pass this limit slightly.
        const D limited = minOf(splat(0.44 * s.rate), maxOf(splat(1.0), hz)) / s.rate;
        for (int k = 0; k < 5; ++k) {
            D& increment = v.increment[index].element[k];
            increment = select(moved, s.unisonRatio[k] * limited, increment);
        }
        // The mask was taken before the loop, so storing the first oscillator's key here does not
        // hide the change from the second.
        v.pitchRatio[index] = select(moved, splat(s.tuneRatio[index]), v.pitchRatio[index]);
    }
    v.pitchSemitones = select(narrow(moved), semitones, v.pitchSemitones);
}

// ---- The voice loop ----

// Hard sync: oscillator 2's phases move towards 0 in the lanes where oscillator 1 wrapped.
KELO_LANE_INLINE void syncLanes(Phases& second, L firstWrapped, float sync) {
    // The phases are scaled, not simply reset: at sync 0.25 a phase of 0.8 becomes 0.6, and at
    // sync 1 it becomes 0. This must run before oscillator 2 is sampled for the frame.
    if (sync > 0.0f && any(firstWrapped)) {
        const double keep = 1.0 - static_cast<double>(sync);
        for (D& phase : second.element)
            phase = select(firstWrapped, phase * keep, phase);
    }
}

// Sums of the LFO contributions to each destination within one frame. Two LFOs on the same
// destination add up.
struct Modulation {
    F pitch, shape, pulseWidth, cutoff, amp, pan;
};

// Renders one group for a block. Each frame steps the envelopes, retires finished voices, then
// runs LFOs, pitch, oscillators, noise, filter and output on all lanes. A settingsStride of 0
// reads settings[0] for every frame; a stride of 1 reads one entry per frame.
inline void renderGroup(VoiceGroup& group, const LaneSettings* settings, int settingsStride,
                        int frames, GroupOutput& out) {
    Lanes v;
    loadLanes(group, v);
    I alive = load<I>(group.hasVoice);
    // A voice that lasts the whole block reports `frames`, an empty lane 0. A voice that ends on
    // the way overwrites its entry with the first frame in which it no longer sounds.
    for (int lane = 0; lane < kLanes; ++lane)
        out.endFrame[lane] = alive[lane] ? frames : 0;

    for (int frame = 0; frame < frames; ++frame) {
        const LaneSettings& s = settings[frame * settingsStride];
        const F ampOut = stepEnvelope(v.ampLevel, v.ampStage, v.ampReleaseStep, s.amp);
        const F filterOut =
            stepEnvelope(v.filterLevel, v.filterStage, v.filterReleaseStep, s.filter);
        // Only the amplifier envelope ends a voice; an idle filter envelope does not.
        const I ended = alive & (v.ampStage == kIdle);
        if (any(ended)) {
            // The voice stops here with its state as it is now.
            for (int lane = 0; lane < kLanes; ++lane) {
                if (!ended[lane]) continue;
                out.endFrame[lane] = frame;
                // The lane keeps being computed alongside its neighbours after this, which moves
                // its phases and filter state. The snapshot holds the state after this frame's
                // envelope steps but before its LFOs and oscillators. Each lane has its own, since
                // voices can end in different frames.
                storeLanes(v, out.ended[lane]);
            }
            // Taking the lane out of the mask stops it from ending again and silences its outputs
            // below.
            alive &= ~ended;
        }
        if (!any(alive)) {
            // Leaving the loop early would keep old values in the rest of the output buffers, so
            // they are zeroed first.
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
        // Both LFOs advance in every frame, routed or not, so their phases keep running while
        // nothing listens to them.
        for (int index = 0; index < 2; ++index) {
            drew[index] = advanceLfo(v.lfoPhase[index], v.lfoRandom[index], v.lfoHeld[index],
                                     s.lfoIncrement[index], s.lfoShape[index]);
        }
        // At amount 0 an LFO moves nothing (it still counts towards the delay's average).
        F toDelay[2] = {splat(0.0f), splat(0.0f)};
        // `index` counts routed LFOs and `lfo` is the oscillator's own number. If only LFO 1 is
        // routed, its delay contribution goes to slot 0 of toDelay, not slot 1.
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
                    // Masked here because this value leaves the group on its own, without passing
                    // the alive test at the output.
                    toDelay[index] = select(alive, m, splat(0.0f));
                    break;
            }
        }
        store(out.delayModulation[0][frame], toDelay[0]);
        store(out.delayModulation[1][frame], toDelay[1]);

        updatePitch(v, s, mod.pitch);
        // The limits keep both parts of the pulse at 5 % of the cycle or more: 0.5 with a
        // modulation of 0.6 gives 0.95.
        const F width = clampLanes(s.pulseWidth + mod.pulseWidth, splat(0.05f), splat(0.95f));

        const bool shapeMoves = s.modulates[int(VaLfoDestination::Shape)];
        MorphLanes morph[2];
        for (int index = 0; index < 2; ++index) {
            // With no LFO on the shape, all lanes share the morph already prepared in the
            // settings; otherwise each lane needs its own.
            morph[index] = shapeMoves ? morphLanes(s.oscillatorShape[index] + mod.shape)
                                      : MorphLanes{splat(s.morph[index].waveform),
                                                   splat(s.morph[index].weight), true};
        }
        F s1;
        F s2;
        // Cross-modulation rules this path out because oscillator 2's phase offset then depends on
        // s1, which is not known yet.
        if (s.crossMod == 0.0f && needsWaveform(morph[0], 2) && needsWaveform(morph[1], 2)) {
            // Without cross-modulation both triangles can be worked out together, the second at
            // the phase the sync step leaves.
            const D main1 = v.osc[0].element[2];
            // Foretells the wrap of oscillator 1: 0.98 + 0.05 wraps to 0.03, which is less than
            // 0.98. The stored phases are not touched here.
            const L wraps = wrapOnce(main1 + v.increment[0].element[2]) < main1;
            D main2 = v.osc[1].element[2];
            if (s.sync > 0.0f && any(wraps)) {
                // The same expression as in syncLanes, so the triangle is worked out at exactly
                // the phase that call will leave in oscillator 2.
                main2 = select(wraps, main2 * (1.0 - static_cast<double>(s.sync)), main2);
            }
            F triangles[2];
            trianglePair(main1, v.increment[0].element[2], main2, v.increment[1].element[2],
                         triangles[0], triangles[1]);
            L osc1Wrapped;
            s1 = oscillatorSample(v.osc[0], v.increment[0], morph[0], width, nullptr, osc1Wrapped,
                                  &triangles[0]);
            // Has to stay between the two samples: it needs oscillator 1's wraps and sets the
            // phases oscillator 2 starts from.
            syncLanes(v.osc[1], osc1Wrapped, s.sync);
            L osc2Wrapped;
            s2 = oscillatorSample(v.osc[1], v.increment[1], morph[1], width, nullptr, osc2Wrapped,
                                  &triangles[1]);
        } else {
            L osc1Wrapped;
            s1 = oscillatorSample(v.osc[0], v.increment[0], morph[0], width, nullptr, osc1Wrapped);
            const F crossMod = s.crossMod * s1 * dsp::kCrossModCycles;
            syncLanes(v.osc[1], osc1Wrapped, s.sync);
            // Without cross-modulation the offset is 0 and the phases are read as they are. With
            // it, the offset stays below 0.2 × |s1|, far below a cycle.
            const D offset = toDouble(crossMod);
            L osc2Wrapped;
            s2 = oscillatorSample(v.osc[1], v.increment[1], morph[1], width,
                                  s.crossMod != 0.0f ? &offset : nullptr, osc2Wrapped);
        }
        // The noise and filterStep below are both given noiseState, so the order of the two calls
        // is part of the result.
        const F noise = noiseSample(v.noiseState, v.pinkState, s.noiseType);

        const F mix = s1 * s.mixer[0] + s2 * s.mixer[1] + noise * s.mixer[2];

        // Key tracking is measured from note 60: at full tracking, 1, note 72 adds one octave and
        // doubles the cutoff. It follows the note's pitch, not the bend or the pitch LFO.
        const F octaves = filterOut * s.envelopeAmount * dsp::kFilterEnvelopeOctaves + mod.cutoff +
                          (v.notePitch - 60.0f) * s.keyTracking / 12.0f;
        const I octavesMoved = octaves != v.cutoffOctavesInput;
        if (any(octavesMoved)) {
            // No select is needed for the key, as the lanes that did not move already hold an
            // equal value.
            v.cutoffOctavesInput = octaves;
            v.cutoffOctavesOutput =
                select(octavesMoved, exp2LikeLibrary(octaves), v.cutoffOctavesOutput);
        }
        const F cutoffHz = s.cutoffBaseHz * v.cutoffOctavesOutput;

        const F driven = s.drive ? saturate(mix, s.driveCurve) : mix;
        // Limiting before the comparison means that modulation beyond either limit causes no
        // recomputation. maximumCutoffHz has to stay below half the sample rate, where the tangent
        // below grows without bound.
        const F fc = minOf(splat(s.maximumCutoffHz), maxOf(splat(18.0f), cutoffHz));
        const I tuningMoved = fc != v.tuningInput;
        if (any(tuningMoved)) {
            // The input fades in between 20 and 36 Hz of cutoff; below 200 Hz a self-oscillating
            // filter holds up to 30 % more amplitude.
            const float pi = static_cast<float>(dsp::kPi);
            const F fade = clampLanes((fc - 20.0f) * 0.0625f, splat(0.0f), splat(1.0f));
            // Before smoothing this falls in a line from 1 at 20 Hz to 0 at 200 Hz, passing 0.5 at
            // 110 Hz.
            const F lowness =
                smoothStep(1.0f - clampLanes((fc - 20.0f) / 180.0f, splat(0.0f), splat(1.0f)));
            v.tuningInput = fc;
            // The gain is tan(pi × fc / rate): 12000 Hz at a rate of 48000 Hz gives tan(pi / 4),
            // about 1.
            v.tuningGain = select(tuningMoved, tanLikeLibrary(pi * fc / static_cast<float>(s.rate)),
                                  v.tuningGain);
            v.tuningInputFade = select(tuningMoved, smoothStep(fade), v.tuningInputFade);
            v.tuningLowness = select(tuningMoved, lowness, v.tuningLowness);
        }
        const F filtered = filterStep(v.filterBand, v.filterLow, v.noiseState, driven, v.tuningGain,
                                      v.tuningInputFade, v.tuningLowness, s.resonance);
        const F amp = 1.0f + mod.amp;
        // A tremolo that would take the gain below 0 gives silence instead of an inverted signal.
        const F level = filtered * v.velocityGain * ampOut * s.pressureGain *
                        select(0.0f < amp, amp, splat(0.0f));
        F panLeft = splat(s.centreGain);
        F panRight = panLeft;
        if (s.modulates[int(VaLfoDestination::Pan)]) {
            const F pan = clampLanes(0.5f + mod.pan, splat(0.0f), splat(1.0f));
            // Square roots keep the summed power constant: pan 0.5 gives about 0.707 on both
            // sides, pan 0 gives 1 and 0.
            panLeft = sqrt(1.0f - pan);
            panRight = sqrt(pan);
        }
        // Empty and ended lanes are still computed, so their values must be replaced with 0 here.
        store(out.left[frame], select(alive, panLeft * level, splat(0.0f)));
        store(out.right[frame], select(alive, panRight * level, splat(0.0f)));
    }
    // Also reached after the early break. For a voice that ended in this block, the state to keep
    // is the one in out.ended, not the one written here.
    storeLanes(v, group);
}

// The library's sine rounded to a float, four arguments at a time (see SineBlockRenderer).
inline void sineBlock(const double* arguments, int count, float* sines) {
    // Works in whole groups, so both arrays need room up to the next multiple of kLanes: with four
    // lanes, a count of 30 reads and writes 32 entries.
    for (int index = 0; index < count; index += kLanes) {
        store(sines + index, sinToFloatLikeLibrary(load<D>(arguments + index)));
    }
}

}  // namespace audio::KELO_LANE_ISA
