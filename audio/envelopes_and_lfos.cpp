// The two ADSR envelopes of a voice (S-shaped attack, exponential decay, linear release) and its
// two LFOs with five shapes, all advanced once per sample.
#include <algorithm>
#include <cmath>

#include "audio/baseline_lanes.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

// Decay approaches the sustain level with a time constant of 18 % of the decay time.
constexpr float kDecayTimeConstant = 0.18f;

}  // namespace

// Fills in the attack and decay rates only; rates.sustain stays as the caller left it. The powers
// are recomputed only when a clamped setting changes.
void VirtualAnalogSynth::updateRiseRates(const VaEnvelopeParameters& envelope,
                                         dsp::EnvelopeRates& rates) {
    // The memo is picked by the envelope's address, not its contents: a copy of ampEnvelope uses
    // otherEnvelopeCurve.
    EnvelopeCurve& curve = &envelope == &ampEnvelope      ? ampCurve
                           : &envelope == &filterEnvelope ? filterCurve
                                                          : otherEnvelopeCurve;
    const float rate = static_cast<float>(sampleRate);
    const float attack = clamp(envelope.attack, 0.0f, 1.0f);
    // The key is the setting alone, without sampleRate, so a new rate does not by itself refresh
    // the memo. Clamping turns a NaN into 0, which keeps the comparison able to match next time.
    if (curve.attackStep.input != attack) {
        curve.attackStep.input = attack;
        // The time runs from 1.5 ms at 0 to 3.9 s at 1: at 48 kHz, 72 samples (a step of 1/72) up
        // to 187200.
        curve.attackStep.output = 1.0f / std::max(rate * 0.0015f * std::pow(2600.0f, attack), 1.0f);
    }
    const float decay = clamp(envelope.decay, 0.0f, 1.0f);
    if (curve.decayDivisor.input != decay) {
        curve.decayDivisor.input = decay;
        const float samples = rate * 0.0015f * std::pow(2600.0f, decay);
        // At 48 kHz a decay of 0 gives 0.18 × 72 = 12.96.
        curve.decayDivisor.output = std::max(kDecayTimeConstant * std::max(samples, 1.0f), 1.0f);
    }
    rates.attackStep = curve.attackStep.output;
    rates.decayDivisor = curve.decayDivisor.output;
}

float VirtualAnalogSynth::sustainLevel(const VaEnvelopeParameters& envelope) {
    return clamp(envelope.sustain, 0.0f, 1.0f);
}

dsp::EnvelopeRates VirtualAnalogSynth::envelopeRates(const VaEnvelopeParameters& envelope) {
    dsp::EnvelopeRates rates;
    updateRiseRates(envelope, rates);
    rates.sustain = sustainLevel(envelope);
    return rates;
}

// The member pointer chooses which of a voice's envelopes is examined. Decay counts as well as
// Attack, the two stages updateRiseRates supplies rates for; inactive voices are passed over
// whatever their stage says.
bool VirtualAnalogSynth::anyVoiceRises(EnvelopeStage Voice::*stage) const {
    for (const Voice& voice : voices) {
        if (voice.active &&
            (voice.*stage == EnvelopeStage::Attack || voice.*stage == EnvelopeStage::Decay)) {
            return true;
        }
    }
    return false;
}

// Runs the voice kernel's step on one voice and copies lane 0 back into level and stage;
// releaseStep is only read.
float VirtualAnalogSynth::advanceEnvelope(float& level, EnvelopeStage& stage, float& releaseStep,
                                          const VaEnvelopeParameters& envelope) {
    generic::F lanesLevel = generic::splat(level);
    generic::I lanesStage = generic::splat(static_cast<std::int32_t>(stage));
    const generic::F out = generic::stepEnvelope(
        lanesLevel, lanesStage, generic::splat(releaseStep), envelopeRates(envelope));
    level = lanesLevel[0];
    stage = static_cast<EnvelopeStage>(lanesStage[0]);
    return out[0];
}

// index must be 0 or 1; renderLfo clamps it before calling.
float VirtualAnalogSynth::lfoIncrement(int index) {
    const float rate = clamp(lfos[index].rate, 0.0f, 1.0f);
    Memo<float>& increment = lfoIncrements[index];
    if (increment.input != rate) {
        increment.input = rate;
        // 0.03 Hz at 0 to 30 Hz at 1, as cycles per sample: a rate of 0.5 gives about 0.95 Hz, or
        // 0.00002 at 48 kHz.
        increment.output = 0.03f * std::pow(1000.0f, rate) / static_cast<float>(sampleRate);
    }
    return increment.output;
}

float VirtualAnalogSynth::renderLfo(Voice& voice, int index) {
    index = clamp(index, 0, 1);
    const VaLfoShape shape = lfos[index].shape;
    generic::D phase = generic::splat(voice.lfoPhase[index]);
    generic::U random = generic::splat(voice.lfoRandom[index]);
    generic::F held = generic::splat(voice.lfoHeld[index]);
    // The state moves on before the output is taken, so the value returned belongs to the new
    // phase. All three parts are stored back for the next sample.
    const generic::I drew = generic::advanceLfo(phase, random, held, lfoIncrement(index), shape);
    voice.lfoPhase[index] = phase[0];
    voice.lfoRandom[index] = random[0];
    voice.lfoHeld[index] = held[0];
    // When this step drew a value, that value is the output; otherwise the shape is evaluated at
    // the phase.
    return drew[0] ? held[0] : generic::lfoValue(shape, phase, held)[0];
}

}  // namespace audio
