// FROZEN REFERENCE: the engine as it rendered before voices moved into SIMD lanes; tests compare
// the engine against it. Never edit, never format: its sound is the contract.
// The per-sample render loop: sequencer, then every active voice (envelopes, LFO routing, pitch,
// oscillators, mixer, drive, filter, amplifier, pan), then output gain, stereo delay and soft clip.
#include <algorithm>
#include <cmath>

#include "tests/reference_engine/dsp_math.h"
#include "tests/reference_engine/voice_dsp.h"

namespace reference {

using dsp::clamp;

namespace {

// How far a fully opened LFO moves each destination.
constexpr float kLfoPitchSemitones = 12.0f;
constexpr float kLfoShapeDepth = 0.35f;
constexpr float kLfoPulseWidthDepth = 0.42f;
constexpr float kLfoCutoffOctaves = 4.0f;
constexpr float kLfoAmpDepth = 0.72f;
constexpr float kLfoPanDepth = 0.48f;
constexpr float kLfoDelaySeconds = 0.05f;

constexpr float kFilterEnvelopeOctaves = 4.2f;
constexpr float kDriveThreshold = 0.0001f;
constexpr float kCrossModCycles = 0.2f;
constexpr float kPressureBoost = 0.22f;

// One voice plays at full gain; more are scaled down with the square root of their number.
constexpr float kOutputGain = 1.28f;
constexpr float kVoiceCountWeight = 0.62f;

// The dry signal dips by up to 35 % as the delay's wet signal comes in.
constexpr float kDryDuckAtFullMix = 0.35f;

// Above the knee, samples bend smoothly towards 0.985 and never exceed it.
constexpr float kClipKnee = 0.82f;
constexpr float kClipRange = 0.985f - kClipKnee;  // 0.16500002 in single precision

struct Modulation {
    float pitch = 0.0f;
    float shape = 0.0f;
    float pulseWidth = 0.0f;
    float cutoff = 0.0f;
    float amp = 0.0f;
    float pan = 0.0f;
};

float softClip(float x) {
    const float magnitude = std::fabs(x);
    if (!(magnitude > kClipKnee)) return x;
    const float bent = kClipKnee + kClipRange * dsp::tanh((magnitude - kClipKnee) / kClipRange);
    return x < 0.0f ? -bent : bent;
}

}  // namespace

void VirtualAnalogSynth::render(float* out, std::uint64_t frames) {
    if (out == nullptr) return;
    FrameSums sums[kRenderBlockFrames];
    VoiceBlock block;
    std::uint64_t done = 0;
    while (done < frames) {
        // Voices are independent of each other within a frame, so each voice renders a block of
        // frames at a time. The sequencer may change notes and parameters before any frame, so
        // while it runs a block is one frame.
        const int count =
            running ? 1
                    : static_cast<int>(std::min<std::uint64_t>(frames - done, kRenderBlockFrames));
        if (running) advanceSequencer();
        prepareVoiceBlock(block);
        for (int frame = 0; frame < count; ++frame)
            sums[frame] = FrameSums{};
        for (Voice& voice : voices) {
            if (voice.active) renderVoice(voice, block, sums, count);
        }
        for (int frame = 0; frame < count; ++frame) {
            mixFrame(sums[frame], out + 2 * (done + static_cast<std::uint64_t>(frame)));
        }
        done += static_cast<std::uint64_t>(count);
    }
}

double VirtualAnalogSynth::tuneRatio(int index) {
    Memo<double>& ratio = tuneRatios[index];
    if (ratio.input != oscillators[index].tune) {
        ratio.input = oscillators[index].tune;
        ratio.output =
            std::exp2(static_cast<double>(tuningSemitones(oscillators[index].tune)) / 12.0);
    }
    return ratio.output;
}

const dsp::PanGains& VirtualAnalogSynth::panGains(float pan) {
    if (panGainCurve.input != pan) {
        panGainCurve.input = pan;
        panGainCurve.output = {std::sqrt(1.0f - pan), std::sqrt(pan)};
    }
    return panGainCurve.output;
}

void VirtualAnalogSynth::prepareVoiceBlock(VoiceBlock& block) {
    block.amp = envelopeRates(ampEnvelope);
    block.filter = envelopeRates(filterEnvelope);
    for (int index = 0; index < 2; ++index) {
        block.lfoIncrement[index] = lfoIncrement(index);
        block.lfoAmount[index] = clamp(lfos[index].amount, -1.0f, 1.0f);
        block.lfoShape[index] = lfos[index].shape;
        block.lfoDestination[index] = lfos[index].destination;
        block.tuneRatio[index] = tuneRatio(index);
        block.oscillatorShape[index] = oscillators[index].shape;
        block.morph[index] = shapeMorph(index, oscillators[index].shape);
    }
    for (bool& moves : block.modulates)
        moves = false;
    block.routedLfoCount = 0;
    for (int index = 0; index < 2; ++index) {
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
    block.pulseWidth = pulseWidth;
    block.sync = clamp(syncAmount, 0.0f, 1.0f);
    block.crossMod = crossModAmount;
    for (int index = 0; index < 3; ++index)
        block.mixer[index] = mixerLevels[index];
    block.noiseType = noiseType;
    const float driveAmount = clamp(drive, 0.0f, 1.0f);
    block.drive = driveAmount > kDriveThreshold;
    if (block.drive) block.driveCurve = driveCurve(driveAmount);
    block.resonance = resonanceCurve(resonance);
    if (cutoffBaseHz.input != cutoff) {
        cutoffBaseHz.input = cutoff;
        cutoffBaseHz.output = cutoffFrequency(cutoff);
    }
    block.cutoffBaseHz = cutoffBaseHz.output;
    block.envelopeAmount = filterEnvelopeAmount;
    block.keyTracking = keyTracking;
    block.pressureGain = 1.0f + kPressureBoost * pressure;
}

// Oscillator increments, recomputed only when the pitch or a tuning moves.
void VirtualAnalogSynth::updatePitch(Voice& voice, const VoiceBlock& block, float pitchModulation) {
    const float semitones = static_cast<float>(voice.note - 69) + pitchBend + pitchModulation;
    dsp::PitchIncrements& pitch = voice.pitch;
    if (pitch.semitones == semitones && pitch.ratio[0] == block.tuneRatio[0] &&
        pitch.ratio[1] == block.tuneRatio[1]) {
        return;
    }
    const double rate = static_cast<double>(sampleRate);
    const double baseHz = 440.0 * std::exp2(static_cast<double>(semitones) / 12.0);
    pitch.semitones = semitones;
    for (int index = 0; index < 2; ++index) {
        pitch.ratio[index] = block.tuneRatio[index];
        const double hz = baseHz * block.tuneRatio[index];
        // Oscillators run between 1 Hz and 0.44 of the rate.
        dsp::unisonIncrements(std::min(0.44 * rate, std::max(1.0, hz)) / rate,
                              pitch.increment[index]);
    }
}

void VirtualAnalogSynth::renderVoice(Voice& voice, const VoiceBlock& block, FrameSums* sums,
                                     int frames) {
    // Two passes over the block: first the envelopes, LFOs, oscillators and noise, then drive,
    // filter and amplifier. The drive of one frame does not wait for the filter of the one
    // before, so the processor overlaps them. Each voice's state still changes in the same order.
    struct FilterInput {
        float mix;
        float cutoffHz;
        float ampOut;
        float ampModulation;
        float pan;
        std::uint32_t noiseState;
    };
    FilterInput inputs[kRenderBlockFrames];
    int sounding = 0;
    // Without pitch modulation the pitch stands still for the whole block.
    if (!block.modulates[int(VaLfoDestination::Pitch)]) updatePitch(voice, block, 0.0f);
    for (int frame = 0; frame < frames; ++frame) {
        FrameSums& sum = sums[frame];
        const float ampOut =
            dsp::stepEnvelope(voice.ampLevel, voice.ampStage, voice.ampReleaseStep, block.amp);
        const float filterOut = dsp::stepEnvelope(voice.filterLevel, voice.filterStage,
                                                  voice.filterReleaseStep, block.filter);
        if (voice.ampStage == EnvelopeStage::Idle) {
            voice.active = false;
            voice.note = -1;
            break;
        }
        ++sum.voices;

        Modulation mod;
        bool drew[2];
        for (int index = 0; index < 2; ++index) {
            drew[index] =
                dsp::advanceLfo(voice.lfoPhase[index], voice.lfoRandom[index], voice.lfoHeld[index],
                                block.lfoIncrement[index], block.lfoShape[index]);
        }
        // At amount 0 an LFO moves nothing (it still counts towards the delay's average).
        for (int index = 0; index < block.routedLfoCount; ++index) {
            const int lfo = block.routedLfos[index];
            const float amount = block.lfoAmount[lfo];
            float x = voice.lfoHeld[lfo];
            if (!drew[lfo] && amount != 0.0f) {
                x = dsp::lfoValue(block.lfoShape[lfo], voice.lfoPhase[lfo], x);
            }
            const float m = amount * x;
            switch (block.lfoDestination[lfo]) {
                case VaLfoDestination::Pitch:
                    mod.pitch += kLfoPitchSemitones * m;
                    break;
                case VaLfoDestination::Shape:
                    mod.shape += kLfoShapeDepth * m;
                    break;
                case VaLfoDestination::PulseWidth:
                    mod.pulseWidth += kLfoPulseWidthDepth * m;
                    break;
                case VaLfoDestination::Cutoff:
                    mod.cutoff += kLfoCutoffOctaves * m;
                    break;
                case VaLfoDestination::Amp:
                    mod.amp += kLfoAmpDepth * m;
                    break;
                case VaLfoDestination::Pan:
                    mod.pan += kLfoPanDepth * m;
                    break;
                case VaLfoDestination::Delay:
                    sum.delayModulation += m;
                    ++sum.delayModulationCount;
                    break;
            }
        }

        if (block.modulates[int(VaLfoDestination::Pitch)]) updatePitch(voice, block, mod.pitch);
        const float width = clamp(block.pulseWidth + mod.pulseWidth, 0.05f, 0.95f);

        const bool shapeMoves = block.modulates[int(VaLfoDestination::Shape)];
        bool osc1Wrapped = false;
        const float s1 = dsp::oscillatorSample(
            voice.osc1Phase, voice.pitch.increment[0],
            shapeMoves ? shapeMorph(0, block.oscillatorShape[0] + mod.shape) : block.morph[0],
            width, 0.0, osc1Wrapped);
        const float crossMod = block.crossMod * s1 * kCrossModCycles;
        if (osc1Wrapped && block.sync > 0.0f) {
            for (double& phase : voice.osc2Phase)
                phase *= 1.0 - block.sync;
        }
        bool osc2Wrapped = false;
        const float s2 = dsp::oscillatorSample(
            voice.osc2Phase, voice.pitch.increment[1],
            shapeMoves ? shapeMorph(1, block.oscillatorShape[1] + mod.shape) : block.morph[1],
            width, static_cast<double>(crossMod), osc2Wrapped);
        const float noise = dsp::noiseSample(voice.noiseState, voice.pinkState, block.noiseType);

        const float mix = s1 * block.mixer[0] + s2 * block.mixer[1] + noise * block.mixer[2];

        const float octaves = filterOut * block.envelopeAmount * kFilterEnvelopeOctaves +
                              mod.cutoff +
                              static_cast<float>(voice.note - 60) * block.keyTracking / 12.0f;
        if (voice.cutoffOctaves.input != octaves) {
            voice.cutoffOctaves.input = octaves;
            voice.cutoffOctaves.output = std::exp2(octaves);
        }
        inputs[frame] = {mix,     block.cutoffBaseHz * voice.cutoffOctaves.output,
                         ampOut,  mod.amp,
                         mod.pan, voice.noiseState};
        ++sounding;
    }

    const float velocityGain = static_cast<float>(voice.velocity) / 127.0f;
    for (int frame = 0; frame < sounding; ++frame) {
        const FilterInput& in = inputs[frame];
        const float driven = block.drive ? dsp::saturate(in.mix, block.driveCurve) : in.mix;
        const float fc = filterCutoffLimit(in.cutoffHz);
        const float filtered = dsp::filterStep(voice.filterBand, voice.filterLow, in.noiseState,
                                               driven, filterTuning(voice, fc), block.resonance);
        const float level = filtered * velocityGain * in.ampOut * block.pressureGain *
                            std::max(0.0f, 1.0f + in.ampModulation);
        const dsp::PanGains& pan = panGains(clamp(0.5f + in.pan, 0.0f, 1.0f));
        sums[frame].left += pan.left * level;
        sums[frame].right += pan.right * level;
    }
}

void VirtualAnalogSynth::mixFrame(const FrameSums& sum, float* out) {
    const float delayModulationSeconds =
        sum.delayModulationCount > 0
            ? sum.delayModulation / static_cast<float>(sum.delayModulationCount) * kLfoDelaySeconds
            : 0.0f;
    const float gain =
        masterLevel * kOutputGain /
        std::max(1.0f, std::sqrt(kVoiceCountWeight * static_cast<float>(sum.voices)));
    const float dryLeft = gain * sum.left;
    const float dryRight = gain * sum.right;
    float wetLeft = 0.0f;
    float wetRight = 0.0f;
    renderDelayFrame(dryLeft, dryRight, delayModulationSeconds, wetLeft, wetRight);

    const float wetMix = clamp(delayMix, 0.0f, 1.0f);
    const float dryMix = 1.0f - kDryDuckAtFullMix * wetMix;
    out[0] = softClip(dryMix * dryLeft + wetMix * wetLeft);
    out[1] = softClip(dryMix * dryRight + wetMix * wetRight);
}

}  // namespace reference
