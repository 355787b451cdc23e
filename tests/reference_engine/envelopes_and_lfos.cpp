// FROZEN REFERENCE: the engine as it rendered before voices moved into SIMD lanes; tests compare
// the engine against it. Never edit, never format: its sound is the contract.
// The two ADSR envelopes of a voice (S-shaped attack, exponential decay, linear release) and its
// two LFOs with five shapes, all advanced once per sample.
#include <algorithm>
#include <cmath>

#include "tests/reference_engine/voice_dsp.h"

namespace reference {

using dsp::clamp;

namespace {

// Decay approaches the sustain level with a time constant of 18 % of the decay time.
constexpr float kDecayTimeConstant = 0.18f;

}  // namespace

dsp::EnvelopeRates VirtualAnalogSynth::envelopeRates(const VaEnvelopeParameters& envelope) {
    EnvelopeCurve& curve = &envelope == &ampEnvelope      ? ampCurve
                           : &envelope == &filterEnvelope ? filterCurve
                                                          : otherEnvelopeCurve;
    const float rate = static_cast<float>(sampleRate);
    const float attack = clamp(envelope.attack, 0.0f, 1.0f);
    if (curve.attackStep.input != attack) {
        curve.attackStep.input = attack;
        curve.attackStep.output = 1.0f / std::max(rate * 0.0015f * std::pow(2600.0f, attack), 1.0f);
    }
    const float decay = clamp(envelope.decay, 0.0f, 1.0f);
    if (curve.decayDivisor.input != decay) {
        curve.decayDivisor.input = decay;
        const float samples = rate * 0.0015f * std::pow(2600.0f, decay);
        curve.decayDivisor.output = std::max(kDecayTimeConstant * std::max(samples, 1.0f), 1.0f);
    }
    return {curve.attackStep.output, curve.decayDivisor.output,
            clamp(envelope.sustain, 0.0f, 1.0f)};
}

float VirtualAnalogSynth::advanceEnvelope(float& level, EnvelopeStage& stage, float& releaseStep,
                                          const VaEnvelopeParameters& envelope) {
    return dsp::stepEnvelope(level, stage, releaseStep, envelopeRates(envelope));
}

float VirtualAnalogSynth::lfoIncrement(int index) {
    const float rate = clamp(lfos[index].rate, 0.0f, 1.0f);
    Memo<float>& increment = lfoIncrements[index];
    if (increment.input != rate) {
        increment.input = rate;
        increment.output = 0.03f * std::pow(1000.0f, rate) / static_cast<float>(sampleRate);
    }
    return increment.output;
}

float VirtualAnalogSynth::renderLfo(Voice& voice, int index) {
    index = clamp(index, 0, 1);
    const VaLfoShape shape = lfos[index].shape;
    if (dsp::advanceLfo(voice.lfoPhase[index], voice.lfoRandom[index], voice.lfoHeld[index],
                        lfoIncrement(index), shape)) {
        return voice.lfoHeld[index];
    }
    return dsp::lfoValue(shape, voice.lfoPhase[index], voice.lfoHeld[index]);
}

}  // namespace reference
