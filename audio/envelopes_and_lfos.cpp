// The two ADSR envelopes of a voice (S-shaped attack, exponential decay, linear release) and its
// two LFOs with five shapes, all advanced once per sample.
#include <algorithm>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

// Decay approaches the sustain level with a time constant of 18 % of the decay time.
constexpr float kDecayTimeConstant = 0.18f;
constexpr float kDecayEndDistance = 0.0001f;
constexpr float kReleaseEndLevel = 0.00001f;
// Even a release that starts from 0 moves, so it always reaches Idle.
constexpr float kMinimumReleaseStep = 0.0000001f;

}  // namespace

VirtualAnalogSynth::EnvelopeCurve& VirtualAnalogSynth::envelopeCurveFor(
    const VaEnvelopeParameters& envelope) {
    if (&envelope == &ampEnvelope) return ampCurve;
    if (&envelope == &filterEnvelope) return filterCurve;
    return otherEnvelopeCurve;
}

float VirtualAnalogSynth::advanceEnvelope(float& level, EnvelopeStage& stage, float& releaseStep,
                                          const VaEnvelopeParameters& envelope) {
    const float rate = static_cast<float>(sampleRate);
    EnvelopeCurve& curve = envelopeCurveFor(envelope);
    switch (stage) {
        case EnvelopeStage::Attack: {
            const float attack = clamp(envelope.attack, 0.0f, 1.0f);
            if (curve.attackStep.input != attack) {
                curve.attackStep.input = attack;
                curve.attackStep.output =
                    1.0f / std::max(rate * 0.0015f * std::pow(2600.0f, attack), 1.0f);
            }
            level += curve.attackStep.output;
            if (level >= 1.0f) {
                level = 1.0f;
                stage = EnvelopeStage::Decay;
                return 1.0f;
            }
            return dsp::smoothStep(level);
        }
        case EnvelopeStage::Decay: {
            const float decay = clamp(envelope.decay, 0.0f, 1.0f);
            const float sustain = clamp(envelope.sustain, 0.0f, 1.0f);
            if (curve.decayDivisor.input != decay) {
                curve.decayDivisor.input = decay;
                const float samples = rate * 0.0015f * std::pow(2600.0f, decay);
                curve.decayDivisor.output =
                    std::max(kDecayTimeConstant * std::max(samples, 1.0f), 1.0f);
            }
            level += (sustain - level) / curve.decayDivisor.output;
            if (std::fabs(level - sustain) < kDecayEndDistance) {
                level = sustain;
                stage = EnvelopeStage::Sustain;
            }
            return level;
        }
        case EnvelopeStage::Sustain:
            level = clamp(envelope.sustain, 0.0f, 1.0f);
            return level;
        case EnvelopeStage::Release:
            level = std::max(level - std::max(releaseStep, kMinimumReleaseStep), 0.0f);
            if (level <= kReleaseEndLevel) {
                level = 0.0f;
                stage = EnvelopeStage::Idle;
                return 0.0f;
            }
            return level;
        case EnvelopeStage::Idle: level = 0.0f; return 0.0f;
    }
    return level;
}

bool VirtualAnalogSynth::advanceLfoPhase(Voice& voice, int index) {
    const VaLfoSettings& settings = lfos[index];
    const float rate = clamp(settings.rate, 0.0f, 1.0f);
    Memo<float>& increment = lfoIncrement[index];
    if (increment.input != rate) {
        increment.input = rate;
        increment.output = 0.03f * std::pow(1000.0f, rate) / static_cast<float>(sampleRate);
    }
    const double oldPhase = voice.lfoPhase[index];
    const double phase = dsp::advancePhase(oldPhase, static_cast<double>(increment.output));
    voice.lfoPhase[index] = phase;
    if (phase < oldPhase && settings.shape == VaLfoShape::SampleAndHold) {
        voice.lfoRandom[index] = dsp::xorshift32(voice.lfoRandom[index]);
        voice.lfoHeld[index] = dsp::bipolarFromLowBits(voice.lfoRandom[index]);
        return true;
    }
    return false;
}

float VirtualAnalogSynth::renderLfo(Voice& voice, int index) {
    index = clamp(index, 0, 1);
    if (advanceLfoPhase(voice, index)) return voice.lfoHeld[index];
    const double phase = voice.lfoPhase[index];
    switch (lfos[index].shape) {
        case VaLfoShape::Sine: return static_cast<float>(std::sin(dsp::kTwoPi * phase));
        case VaLfoShape::Triangle: return static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5));
        case VaLfoShape::Saw: return static_cast<float>(2.0 * phase - 1.0);
        case VaLfoShape::Square: return phase < 0.5 ? 1.0f : -1.0f;
        case VaLfoShape::SampleAndHold: return voice.lfoHeld[index];
    }
    return 0.0f;
}

}  // namespace audio
