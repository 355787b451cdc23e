// The per-sample render loop: sequencer, then every active voice (envelopes, LFO routing, pitch,
// oscillators, mixer, drive, filter, amplifier, pan), then output gain, stereo delay and soft clip.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/baseline_lanes.h"
#include "audio/dsp_math.h"
#include "audio/voice_dsp.h"

namespace audio {

using dsp::clamp;

namespace {

// At a rate of 48000 this caps the cutoff at 21120 Hz, below the half-rate limit of 24000 Hz.
constexpr float kMaximumCutoffRatio = 0.44f;  // of the sample rate

// A drive amount at or below this counts as off: prepareLaneSettings then leaves the drive curve
// uncomputed.
constexpr float kDriveThreshold = 0.0001f;
// Full pressure of 1 gives a gain of 1.22, half pressure 1.11.
constexpr float kPressureBoost = 0.22f;

// One voice plays at full gain; more are scaled down with the square root of their number.
constexpr float kOutputGain = 1.28f;
// The weight sits under the root, whose result is held to at least 1. One voice gives 0.62, so the
// divisor stays 1 and the gain 1.28; four give 2.48, a divisor of about 1.575 and a gain of about
// 0.81.
constexpr float kVoiceCountWeight = 0.62f;

// The dry signal dips by up to 35 % as the delay's wet signal comes in.
constexpr float kDryDuckAtFullMix = 0.35f;

// Above the knee, samples bend smoothly towards 0.985 and never exceed it.
constexpr float kClipKnee = 0.82f;
constexpr float kClipRange = 0.985f - kClipKnee;  // 0.16500002 in single precision

float softClip(float x) {
    const float magnitude = std::fabs(x);
    // The comparison is negated so that a NaN, which compares false with everything, takes this
    // return too.
    if (!(magnitude > kClipKnee)) return x;
    // The bend starts at the knee with the slope of the straight part, so there is no corner. A
    // magnitude of 0.985 gives tanh(1), about 0.762, and so an output near 0.946.
    const float bent = kClipKnee + kClipRange * dsp::tanh((magnitude - kClipKnee) / kClipRange);
    return x < 0.0f ? -bent : bent;
}

}  // namespace

// Writes interleaved left and right samples, so out must have room for 2 * frames floats. A null
// out returns before the sequencer, the voices or the delay have moved.
void VirtualAnalogSynth::render(float* out, std::uint64_t frames) {
    if (out == nullptr) return;
    std::uint64_t done = 0;
    while (done < frames) {
        // The voices render a block of frames at a time in lanes. While the sequencer runs, a
        // block ends before its next note event, and the settings of every frame are kept.
        int count = static_cast<int>(std::min<std::uint64_t>(frames - done, kRenderBlockFrames));
        // A stride of 0 makes every frame of the block read entry 0 of the settings arrays; a
        // stride of 1 gives each frame its own entry. All indexing below goes through frame *
        // stride, so both cases share the same code.
        int stride = 0;
        if (running) {
            // The block may come back shorter than asked for. The loop advances by the returned
            // count, so it must be at least 1 for render to finish.
            count = advanceSequencerBlock(count);
            stride = 1;
        } else {
            // Only the mix settings are taken here, since the silent paths need nothing more. The
            // lane settings wait until voices are about to be rendered.
            captureMixSettings(mixSettings[0]);
        }
        // This must be worked out before done moves on, or the block would be written after its
        // own place.
        float* blockOut = out + 2 * done;
        done += static_cast<std::uint64_t>(count);
        // Only a note, which starts at the beginning of a block, ends a silence.
        const bool silent = silentNow();
        // A true result means the whole block has been dealt with; a false one falls through to
        // the general path. It is tried only with one set of settings for the block, which is what
        // it takes.
        if (silent && stride == 0 && renderSilentBlock(mixSettings[0], count, blockOut)) continue;
        endSilentRun();
        // Both the silent and the sounding path below read these wobbles, one for each frame, so
        // they are filled before the two part.
        delayWobbles(mixSettings, stride, count, delayWobble);
        if (silent) {
            renderSilence(mixSettings, stride, count, delayWobble, blockOut);
            continue;
        }
        // With the sequencer stopped, entry 0 is filled here and serves the whole block through
        // the stride of 0.
        if (!running) prepareLaneSettings(frameSettings[0]);
        renderVoices(frameSettings, stride, count);
        const std::size_t delayLength = delayLeft.size();
        for (int frame = 0; frame < count; ++frame) {
            // The silence begins at the first frame without a voice and with the delay quiet,
            // whatever the size of the calls.
            if (frameSums[frame].voices == 0 && delaySilence.silent(delayLength)) {
                // This fills everything from this frame to the end of the block, so the loop must
                // stop afterwards. With a stride of 0 the settings pointer stays on entry 0.
                renderSilence(mixSettings + frame * stride, stride, count - frame,
                              delayWobble + frame, blockOut + 2 * frame);
                break;
            }
            mixFrame(frameSums[frame], mixSettings[frame * stride], delayWobble[frame],
                     blockOut + 2 * frame);
        }
    }
}

// An idle set of voices is not enough: the delay must also have been quiet for its whole length,
// otherwise echoes still to come would be cut off.
bool VirtualAnalogSynth::silentNow() const {
    for (const Voice& voice : voices) {
        if (voice.active) return false;
    }
    return delaySilence.silent(delayLeft.size());
}

// The voice and sine renderers are chosen together so that both use the same instruction set.
void VirtualAnalogSynth::useLaneInstructions(LaneInstructions instructions) {
    groupRenderer = voiceGroupRenderer(instructions);
    sineRenderer = sineBlockRenderer(instructions);
}

// Where an LFO moves the shapes, each voice's shape offset now: voices close in shape share a group
// and with it the waveforms its lanes compute. Any order gives every voice the same samples.
float VirtualAnalogSynth::shapeOffset(const Voice& voice, const LaneSettings& s) const {
    // The base shape is common to all voices, so the LFO part alone is enough to order them.
    float offset = 0.0f;
    for (int index = 0; index < s.routedLfoCount; ++index) {
        const int lfo = s.routedLfos[index];
        if (s.lfoDestination[lfo] != VaLfoDestination::Shape) continue;
        // Sample and hold is read straight from the voice. The other shapes go through the lane
        // version with one value in every lane, and lane 0 is taken.
        const float x =
            s.lfoShape[lfo] == VaLfoShape::SampleAndHold
                ? voice.lfoHeld[lfo]
                : generic::lfoValue(s.lfoShape[lfo], generic::splat(voice.lfoPhase[lfo]),
                                    generic::splat(voice.lfoHeld[lfo]))[0];
        offset += s.lfoAmount[lfo] * x;
    }
    return offset;
}

// The active voices go into lanes four to a group, in voice order, or ordered by shape while an
// LFO moves the shapes; a group's idle lanes repeat its first voice without sounding. The frame
// sums then add the voices in voice order, as a voice loop would.
void VirtualAnalogSynth::renderVoices(const LaneSettings* settings, int settingsStride,
                                      int frames) {
    // activeVoices stays in voice order for the summing below; only the copy in order may be
    // rearranged.
    int count = 0;
    for (int index = 0; index < kVoiceCount; ++index) {
        if (voices[index].active) activeVoices[count++] = index;
    }
    int order[kVoiceCount];
    for (int k = 0; k < count; ++k)
        order[k] = activeVoices[k];
    // Sorting can only help when the voices fill more than one group. The keys come from the first
    // frame's settings, and the grouping then holds for the whole block.
    if (settings[0].modulates[int(VaLfoDestination::Shape)] && count > kVoiceLanes) {
        float key[kVoiceCount];
        for (int k = 0; k < count; ++k)
            key[k] = shapeOffset(voices[order[k]], settings[0]);
        // Insertion sort, stable: equal shapes keep their voice order.
        for (int k = 1; k < count; ++k) {
            // With keys 0.3, 0.1, 0.3 for voices 0, 1, 2, voice 1 moves to the front and voice 2
            // stays behind voice 0, giving 1, 0, 2. The strict comparison is what keeps ties in
            // place.
            const int voice = order[k];
            const float value = key[k];
            int j = k;
            for (; j > 0 && key[j - 1] > value; --j) {
                order[j] = order[j - 1];
                key[j] = key[j - 1];
            }
            order[j] = voice;
            key[j] = value;
        }
    }
    // Rounds up: five voices in lanes of four give (5 + 3) / 4 = 2 groups, so slots 5 to 7 are
    // idle.
    const int groupCount = (count + kVoiceLanes - 1) / kVoiceLanes;
    for (int k = 0; k < groupCount * kVoiceLanes; ++k) {
        const int group = k / kVoiceLanes;
        const int lane = k % kVoiceLanes;
        VoiceGroup& g = groups[group];
        if (k < count) {
            groupVoices[group][lane] = order[k];
            // The slot is kept per voice so that the summing loop can find a voice's output after
            // sorting has moved it.
            laneOfVoice[order[k]] = k;
            gatherVoice(voices[order[k]], g, lane);
            // All bits set, the form of a true lane mask; an idle lane gets 0.
            g.hasVoice[lane] = -1;
        } else {
            // The -1 makes the write-back at the end pass over this lane, so the copied state
            // never reaches the first voice. Lane 0 of a group always holds a real voice, because
            // a group exists only if at least one voice falls into it.
            groupVoices[group][lane] = -1;
            gatherVoice(voices[groupVoices[group][0]], g, lane);
            g.hasVoice[lane] = 0;
        }
    }
    for (int group = 0; group < groupCount; ++group) {
        // The groups carry the voices' state forward as they render, and the loop at the end
        // copies it back. Until then the entries in voices are those of the block's start.
        groupRenderer(groups[group], settings, settingsStride, frames, groupOutputs[group]);
    }

    // Voice by voice in voice order, each adding to every frame it sounds in: each frame's sums
    // take the voices in the order a voice loop would.
    for (int frame = 0; frame < frames; ++frame)
        frameSums[frame] = FrameSums{};
    // While the sequencer runs, the routing can differ from frame to frame, so one frame with an
    // LFO on the delay is enough to need the longer loop. With a stride of 0 a single look
    // suffices.
    bool toDelay = false;
    for (int frame = 0; frame < (settingsStride == 0 ? 1 : frames); ++frame) {
        const LaneSettings& s = settings[frame * settingsStride];
        for (int index = 0; index < s.routedLfoCount; ++index)
            toDelay |= s.lfoDestination[s.routedLfos[index]] == VaLfoDestination::Delay;
    }
    // Floating-point sums depend on their order, so this walks activeVoices and not the sorted
    // order. Sorting by shape therefore leaves the output unchanged.
    for (int k = 0; k < count; ++k) {
        const int slot = laneOfVoice[activeVoices[k]];
        const GroupOutput& o = groupOutputs[slot / kVoiceLanes];
        const int l = slot % kVoiceLanes;
        // A voice that ends within the block adds nothing from its end frame on; one that plays
        // through is limited to the block's length.
        const int end = std::min(o.endFrame[l], frames);
        if (!toDelay) {
            // No LFO on the delay: only the voice count and the two sides.
            for (int frame = 0; frame < end; ++frame) {
                FrameSums& sum = frameSums[frame];
                ++sum.voices;
                sum.left += o.left[frame][l];
                sum.right += o.right[frame][l];
            }
            continue;
        }
        for (int frame = 0; frame < end; ++frame) {
            const LaneSettings& s = settings[frame * settingsStride];
            FrameSums& sum = frameSums[frame];
            ++sum.voices;
            for (int index = 0; index < s.routedLfoCount; ++index) {
                if (s.lfoDestination[s.routedLfos[index]] != VaLfoDestination::Delay) continue;
                // The first index is the position in routedLfos, not the LFO's own number. The
                // count rises with each contribution because mixFrame takes their mean.
                sum.delayModulation += o.delayModulation[index][frame][l];
                ++sum.delayModulationCount;
            }
            sum.left += o.left[frame][l];
            sum.right += o.right[frame][l];
        }
    }

    for (int group = 0; group < groupCount; ++group) {
        for (int l = 0; l < kVoiceLanes; ++l) {
            const int index = groupVoices[group][l];
            if (index < 0) continue;
            const GroupOutput& o = groupOutputs[group];
            Voice& voice = voices[index];
            // An ended voice takes its state from the copy kept for its lane, and only then is it
            // freed. A voice that sounds through the block takes the group's state and goes on
            // from there in the next block.
            if (o.endFrame[l] < frames) {
                scatterVoice(o.ended[l], l, voice);
                voice.active = false;
                voice.note = -1;
            } else {
                scatterVoice(groups[group], l, voice);
            }
        }
    }
}

// Copies one voice into one lane of a group. scatterVoice is its mirror: a field of lasting state
// added here must be added there too, or its changes are lost at the end of each block.
void VirtualAnalogSynth::gatherVoice(const Voice& voice, VoiceGroup& g, int lane) const {
    for (int k = 0; k < dsp::kUnisonCount; ++k) {
        g.osc1Phase[k][lane] = voice.osc1Phase[k];
        g.osc2Phase[k][lane] = voice.osc2Phase[k];
        g.increment[0][k][lane] = voice.pitch.increment[0][k];
        g.increment[1][k][lane] = voice.pitch.increment[1][k];
    }
    for (int i = 0; i < 2; ++i) {
        g.lfoPhase[i][lane] = voice.lfoPhase[i];
        g.lfoHeld[i][lane] = voice.lfoHeld[i];
        g.lfoRandom[i][lane] = voice.lfoRandom[i];
        g.pitchRatio[i][lane] = voice.pitch.ratio[i];
    }
    g.ampStage[lane] = static_cast<std::int32_t>(voice.ampStage);
    g.filterStage[lane] = static_cast<std::int32_t>(voice.filterStage);
    g.ampLevel[lane] = voice.ampLevel;
    g.filterLevel[lane] = voice.filterLevel;
    g.ampReleaseStep[lane] = voice.ampReleaseStep;
    g.filterReleaseStep[lane] = voice.filterReleaseStep;
    g.filterBand[lane] = voice.filterBand;
    g.filterLow[lane] = voice.filterLow;
    g.pinkState[lane] = voice.pinkState;
    g.noiseState[lane] = voice.noiseState;
    // The mask keeps the index between 0 and kNoteCount - 1, and leaves notes in that range
    // unchanged only if kNoteCount is a power of two. The pitch and the velocity gain are derived
    // afresh for each block, so scatterVoice does not return them.
    g.notePitch[lane] = playedKeys().note[voice.note & (kNoteCount - 1)];
    g.velocityGain[lane] = static_cast<float>(voice.velocity) / 127.0f;
    g.pitchSemitones[lane] = voice.pitch.semitones;
    // Remembered inputs travel with their results from here on. Moving one without the other would
    // pair a result with an input it was not computed from.
    g.cutoffOctavesInput[lane] = voice.cutoffOctaves.input;
    g.cutoffOctavesOutput[lane] = voice.cutoffOctaves.output;
    g.tuningInput[lane] = voice.filterTuning.input;
    g.tuningGain[lane] = voice.filterTuning.output.gain;
    g.tuningInputFade[lane] = voice.filterTuning.output.inputFade;
    g.tuningLowness[lane] = voice.filterTuning.output.lowness;
}

// Leaves the note, the velocity and the active flag alone; renderVoices changes the note and the
// flag itself when a voice ends.
void VirtualAnalogSynth::scatterVoice(const VoiceGroup& g, int lane, Voice& voice) const {
    for (int k = 0; k < dsp::kUnisonCount; ++k) {
        voice.osc1Phase[k] = g.osc1Phase[k][lane];
        voice.osc2Phase[k] = g.osc2Phase[k][lane];
        voice.pitch.increment[0][k] = g.increment[0][k][lane];
        voice.pitch.increment[1][k] = g.increment[1][k][lane];
    }
    for (int i = 0; i < 2; ++i) {
        voice.lfoPhase[i] = g.lfoPhase[i][lane];
        voice.lfoHeld[i] = g.lfoHeld[i][lane];
        voice.lfoRandom[i] = g.lfoRandom[i][lane];
        voice.pitch.ratio[i] = g.pitchRatio[i][lane];
    }
    voice.ampStage = static_cast<EnvelopeStage>(g.ampStage[lane]);
    voice.filterStage = static_cast<EnvelopeStage>(g.filterStage[lane]);
    voice.ampLevel = g.ampLevel[lane];
    voice.filterLevel = g.filterLevel[lane];
    voice.ampReleaseStep = g.ampReleaseStep[lane];
    voice.filterReleaseStep = g.filterReleaseStep[lane];
    voice.filterBand = g.filterBand[lane];
    voice.filterLow = g.filterLow[lane];
    voice.pinkState = g.pinkState[lane];
    voice.noiseState = g.noiseState[lane];
    voice.pitch.semitones = g.pitchSemitones[lane];
    voice.cutoffOctaves = {g.cutoffOctavesInput[lane], g.cutoffOctavesOutput[lane]};
    voice.filterTuning = {g.tuningInput[lane],
                          {g.tuningGain[lane], g.tuningInputFade[lane], g.tuningLowness[lane]}};
}

double VirtualAnalogSynth::tuneRatio(int index) {
    Memo<double>& ratio = tuneRatios[index];
    // The power is worked out again only when the tune setting changes. A tuning of 12 semitones
    // gives a ratio of 2, and 7 semitones about 1.498.
    if (ratio.input != oscillators[index].tune) {
        ratio.input = oscillators[index].tune;
        ratio.output =
            std::exp2(static_cast<double>(tuningSemitones(oscillators[index].tune)) / 12.0);
    }
    return ratio.output;
}

// Equal-power panning: the squares of the two gains add up to 1, and the middle, 0.5, gives about
// 0.707 on each side. pan must lie between 0 and 1, or one root is of a negative number. The
// returned reference points to the one remembered result, which a call with another pan
// overwrites.
const dsp::PanGains& VirtualAnalogSynth::panGains(float pan) {
    if (panGainCurve.input != pan) {
        panGainCurve.input = pan;
        panGainCurve.output = {std::sqrt(1.0f - pan), std::sqrt(pan)};
    }
    return panGainCurve.output;
}

// Tells which parts of the lane settings a parameter affects, as bits for prepareLaneSettings. The
// range tests depend on the order of VaParameter and on the returns above them, so neither the
// enumerators nor these lines can be reordered freely.
unsigned VirtualAnalogSynth::lanePartsOf(int parameter) {
    if (parameter < 0 || parameter >= kParameterCount) return 0;
    const auto p = static_cast<VaParameter>(parameter);
    if (p == VaParameter::Lfo1Rate || p == VaParameter::Lfo2Rate) return kLfoRatePart;
    if (p <= VaParameter::Lfo2Destination) return kLfoRoutingPart;
    if (p == VaParameter::NoiseType || p == VaParameter::Osc1Level || p == VaParameter::Osc2Level ||
        p == VaParameter::NoiseLevel) {
        return kMixerPart;
    }
    if (p == VaParameter::Osc1Tune || p == VaParameter::Osc2Tune) return kTuningPart;
    if (p <= VaParameter::CrossMod) return kOscillatorPart;
    if (p == VaParameter::AmpAttack || p == VaParameter::AmpDecay) return kAmpRisePart;
    if (p == VaParameter::AmpSustain) return kAmpSustainPart;
    if (p == VaParameter::FilterAttack || p == VaParameter::FilterDecay) return kFilterRisePart;
    if (p == VaParameter::FilterSustain) return kFilterSustainPart;
    if ((p >= VaParameter::FilterCutoff && p <= VaParameter::FilterDrive) ||
        p == VaParameter::FilterEnvAmount) {
        return kFilterPart;
    }
    // The master level and the delay are mix settings; a voice takes its release step from the
    // release times when its note ends.
    return 0;
}

// Rewrites only the parts whose bits are set; everything else in block keeps its earlier value, so
// a block must have had all its parts filled before it is updated piecemeal.
void VirtualAnalogSynth::prepareLaneSettings(LaneSettings& block, unsigned parts) {
    if (parts & kAmpRisePart) updateRiseRates(ampEnvelope, block.amp);
    if (parts & kAmpSustainPart) block.amp.sustain = sustainLevel(ampEnvelope);
    if (parts & kFilterRisePart) updateRiseRates(filterEnvelope, block.filter);
    if (parts & kFilterSustainPart) block.filter.sustain = sustainLevel(filterEnvelope);
    if (parts & kLfoRatePart) {
        for (int index = 0; index < 2; ++index)
            block.lfoIncrement[index] = lfoIncrement(index);
    }
    if (parts & kLfoRoutingPart) {
        // The flags and the count are rebuilt from nothing, since an LFO that has moved elsewhere
        // must not leave its old destination marked.
        for (bool& moves : block.modulates)
            moves = false;
        block.routedLfoCount = 0;
        for (int index = 0; index < 2; ++index) {
            block.lfoAmount[index] = clamp(lfos[index].amount, -1.0f, 1.0f);
            block.lfoShape[index] = lfos[index].shape;
            block.lfoDestination[index] = lfos[index].destination;
            // An LFO on the delay is listed even at zero amount, because it still counts in the
            // mean that mixFrame takes: contributions of 0.4 and 0 average 0.2. It does not mark
            // the destination as modulated, though.
            if (block.lfoAmount[index] != 0.0f ||
                block.lfoDestination[index] == VaLfoDestination::Delay) {
                block.routedLfos[block.routedLfoCount++] = index;
            }
            if (block.lfoAmount[index] != 0.0f) {
                const int destination = static_cast<int>(block.lfoDestination[index]);
                if (destination >= 0 && destination < kLfoDestinationCount) {
                    block.modulates[destination] = true;
                }
            }
        }
    }
    if (parts & kTuningPart) {
        for (int index = 0; index < 2; ++index)
            block.tuneRatio[index] = tuneRatio(index);
    }
    if (parts & kOscillatorPart) {
        for (int index = 0; index < 2; ++index) {
            block.oscillatorShape[index] = oscillators[index].shape;
            block.morph[index] = shapeMorph(index, oscillators[index].shape);
        }
        block.pulseWidth = pulseWidth;
        block.sync = clamp(syncAmount, 0.0f, 1.0f);
        block.crossMod = crossModAmount;
    }
    if (parts & kMixerPart) {
        for (int index = 0; index < 3; ++index)
            block.mixer[index] = mixerLevels[index];
        block.noiseType = noiseType;
    }
    if (parts & kFilterPart) {
        const float driveAmount = clamp(drive, 0.0f, 1.0f);
        block.drive = driveAmount > kDriveThreshold;
        // With the drive off the curve keeps whatever it held, so it may be read only while
        // block.drive is true.
        if (block.drive) block.driveCurve = driveCurve(driveAmount);
        block.resonance = resonanceCurve(resonance);
        if (cutoffBaseHz.input != cutoff) {
            cutoffBaseHz.input = cutoff;
            cutoffBaseHz.output = cutoffFrequency(cutoff);
        }
        block.cutoffBaseHz = cutoffBaseHz.output;
        block.envelopeAmount = filterEnvelopeAmount;
        block.keyTracking = keyTracking;
    }
    if (parts & kPerformancePart) {
        block.pressureGain = 1.0f + kPressureBoost * pressure;
        block.pitchBend = pitchBend;
        // The same gain, about 0.707, that panGains gives each side at pan 0.5.
        block.centreGain = std::sqrt(1.0f - 0.5f);
        for (int k = 0; k < dsp::kUnisonCount; ++k)
            block.unisonRatio[k] = dsp::kUnisonRatios[k];
        block.rate = static_cast<double>(sampleRate);
        block.maximumCutoffHz = kMaximumCutoffRatio * static_cast<float>(sampleRate);
    }
}

void VirtualAnalogSynth::captureMixSettings(MixSettings& settings) const {
    // The values are matched by position, so their order must follow the fields of MixSettings.
    settings = {masterLevel, delayFeedback, delayTime, delayMix, delayModulation, delayStereo};
}

void VirtualAnalogSynth::mixFrame(const FrameSums& sum, const MixSettings& settings, float wobble,
                                  float* out) {
    // The mean over all voices and delay LFOs, so more voices do not deepen the modulation.
    // Without contributions it is zero, which also avoids a division by zero.
    const float delayModulationSeconds = sum.delayModulationCount > 0
                                             ? sum.delayModulation /
                                                   static_cast<float>(sum.delayModulationCount) *
                                                   dsp::kLfoDelaySeconds
                                             : 0.0f;
    // The gain with its square root is kept until the voice count or the level changes. Comparing
    // the level's bytes makes the test exact, and even a NaN matches itself.
    if (mixGain.voices != sum.voices ||
        std::memcmp(&mixGain.level, &settings.masterLevel, sizeof mixGain.level) != 0) {
        mixGain.voices = sum.voices;
        mixGain.level = settings.masterLevel;
        mixGain.gain =
            settings.masterLevel * kOutputGain /
            std::max(1.0f, std::sqrt(kVoiceCountWeight * static_cast<float>(sum.voices)));
    }
    const float gain = mixGain.gain;
    const float dryLeft = gain * sum.left;
    const float dryRight = gain * sum.right;
    float wetLeft = 0.0f;
    float wetRight = 0.0f;
    // The delay is fed with the signal after the output gain but before the dry signal is dipped,
    // so the mix setting does not change the level going in through these two inputs.
    renderDelayFrame(dryLeft, dryRight, delayModulationSeconds, settings, wobble, wetLeft,
                     wetRight);

    const float wetMix = clamp(settings.delayMix, 0.0f, 1.0f);
    // At full mix the dry signal falls to 0.65, at half mix to 0.825. The clip comes last, so it
    // bounds the sum of dry and wet on each side.
    const float dryMix = 1.0f - kDryDuckAtFullMix * wetMix;
    out[0] = softClip(dryMix * dryLeft + wetMix * wetLeft);
    out[1] = softClip(dryMix * dryRight + wetMix * wetRight);
}

}  // namespace audio
