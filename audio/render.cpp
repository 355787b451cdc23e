// The per-sample render loop: sequencer, then every active voice (envelopes, LFO routing, pitch,
// oscillators, mixer, drive, filter, amplifier, pan), then output gain, stereo delay and soft clip.
#include <algorithm>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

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
    std::uint64_t done = 0;
    while (done < frames) {
        // Voices are independent of each other within a frame, so each voice renders a block of
        // frames at a time. The sequencer may change notes and parameters before any frame, so
        // while it runs a block is one frame.
        const int block = running ? 1
                                  : static_cast<int>(std::min<std::uint64_t>(
                                        frames - done, kRenderBlockFrames));
        if (running) advanceSequencer();
        for (int frame = 0; frame < block; ++frame) sums[frame] = FrameSums{};
        for (Voice& voice : voices) {
            if (voice.active) renderVoice(voice, sums, block);
        }
        for (int frame = 0; frame < block; ++frame) {
            mixFrame(sums[frame], out + 2 * (done + static_cast<std::uint64_t>(frame)));
        }
        done += static_cast<std::uint64_t>(block);
    }
}

void VirtualAnalogSynth::renderVoice(Voice& voice, FrameSums* sums, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        FrameSums& sum = sums[frame];
        const float ampOut =
            advanceEnvelope(voice.ampLevel, voice.ampStage, voice.ampReleaseStep, ampEnvelope);
        const float filterOut = advanceEnvelope(voice.filterLevel, voice.filterStage,
                                                voice.filterReleaseStep, filterEnvelope);
        if (voice.ampStage == EnvelopeStage::Idle) {
            voice.active = false;
            voice.note = -1;
            return;
        }
        ++sum.voices;

        Modulation mod;
        for (int index = 0; index < 2; ++index) {
            const float amount = clamp(lfos[index].amount, -1.0f, 1.0f);
            // At amount 0 the LFO's value cannot matter, but its phase still runs.
            const float x =
                amount != 0.0f ? renderLfo(voice, index) : (advanceLfoPhase(voice, index), 0.0f);
            const float m = amount * x;
            switch (lfos[index].destination) {
                case VaLfoDestination::Pitch: mod.pitch += kLfoPitchSemitones * m; break;
                case VaLfoDestination::Shape: mod.shape += kLfoShapeDepth * m; break;
                case VaLfoDestination::PulseWidth: mod.pulseWidth += kLfoPulseWidthDepth * m; break;
                case VaLfoDestination::Cutoff: mod.cutoff += kLfoCutoffOctaves * m; break;
                case VaLfoDestination::Amp: mod.amp += kLfoAmpDepth * m; break;
                case VaLfoDestination::Pan: mod.pan += kLfoPanDepth * m; break;
                case VaLfoDestination::Delay:
                    sum.delayModulation += m;
                    ++sum.delayModulationCount;
                    break;
            }
        }

        const float semitones = static_cast<float>(voice.note - 69) + pitchBend + mod.pitch;
        if (voice.pitchHz.input != semitones) {
            voice.pitchHz.input = semitones;
            voice.pitchHz.output = 440.0 * std::exp2(static_cast<double>(semitones) / 12.0);
        }
        const double baseHz = voice.pitchHz.output;
        const float width = clamp(pulseWidth + mod.pulseWidth, 0.05f, 0.95f);

        for (int index = 0; index < 2; ++index) {
            Memo<double>& ratio = tuneRatio[index];
            if (ratio.input != oscillators[index].tune) {
                ratio.input = oscillators[index].tune;
                ratio.output =
                    std::exp2(static_cast<double>(tuningSemitones(oscillators[index].tune)) / 12.0);
            }
        }

        bool osc1Wrapped = false;
        const float s1 = renderOscillator(voice, 0, baseHz * tuneRatio[0].output,
                                          oscillators[0].shape + mod.shape, width, 0.0f, 0.0f,
                                          osc1Wrapped);
        const float crossMod = crossModAmount * s1 * kCrossModCycles;
        const float sync = clamp(syncAmount, 0.0f, 1.0f);
        const float syncReset = (osc1Wrapped && sync > 0.0f) ? sync : 0.0f;
        bool osc2Wrapped = false;
        const float s2 = renderOscillator(voice, 1, baseHz * tuneRatio[1].output,
                                          oscillators[1].shape + mod.shape, width, syncReset,
                                          crossMod, osc2Wrapped);
        const float noise = renderNoise(voice);

        float mix = s1 * mixerLevels[0] + s2 * mixerLevels[1] + noise * mixerLevels[2];
        mix = driveSample(mix);

        if (cutoffBaseHz.input != cutoff) {
            cutoffBaseHz.input = cutoff;
            cutoffBaseHz.output = cutoffFrequency(cutoff);
        }
        const float octaves = filterOut * filterEnvelopeAmount * kFilterEnvelopeOctaves +
                              mod.cutoff +
                              static_cast<float>(voice.note - 60) * keyTracking / 12.0f;
        const float cutoffHz = cutoffBaseHz.output * std::exp2(octaves);
        const float filtered = filterSample(voice, mix, cutoffHz, resonance);

        const float level = filtered * (static_cast<float>(voice.velocity) / 127.0f) * ampOut *
                            (1.0f + kPressureBoost * pressure) * std::max(0.0f, 1.0f + mod.amp);
        const float pan = clamp(0.5f + mod.pan, 0.0f, 1.0f);
        sum.left += std::sqrt(1.0f - pan) * level;
        sum.right += std::sqrt(pan) * level;
    }
}

void VirtualAnalogSynth::mixFrame(const FrameSums& sum, float* out) {
    const float delayModulationSeconds =
        sum.delayModulationCount > 0 ? sum.delayModulation /
                                           static_cast<float>(sum.delayModulationCount) *
                                           kLfoDelaySeconds
                                     : 0.0f;
    const float gain = masterLevel * kOutputGain /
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

}  // namespace audio
