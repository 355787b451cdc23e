// The parameter model: normalised values in and out, the tuning snap, selector quantisation and
// the curves that turn stored settings into semitones, hertz and seconds.
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

// The fine zone covers this much of each half of the tuning knob; the rest steps in semitones.
constexpr float kFineZone = 0.42f;
constexpr float kCoarseZone = 1.0f - kFineZone;  // 0.58000004 in single precision

// Rounds to the nearest option, with halves going up. With scale 4, a value of 0.6 gives 2.4 and
// so option 2, while 0.625 gives option 3. The two end options therefore cover half the knob
// travel of the inner ones.
int selectorIndex(float value, float scale, int last) {
    return static_cast<int>(clamp(std::lround(scale * value), 0L, static_cast<long>(last)));
}

// Maps 0, 0.5 and 1 to −1, 0 and 1. unitFromBipolar is its inverse, and the two must change
// together for a value to read back as it was set.
float bipolarFromUnit(float value) {
    return 2.0f * value - 1.0f;
}
float unitFromBipolar(float amount) {
    return (1.0f + amount) / 2.0f;
}

// Whole semitones 2..12 of a knob position in the coarse zone.
float coarseSemitones(float magnitude) {
    // Magnitude 0.71 is halfway through the coarse zone: 0.29 / 0.58 × 10 gives 5, and so 7
    // semitones. The zone starts at 2 because the fine zone already reaches 1.
    const float step = std::round((magnitude - kFineZone) / kCoarseZone * 10.0f);
    return clamp(step + 2.0f, 2.0f, 12.0f);
}

}  // namespace

// The reverse of playParameterValue: each stored setting is turned back into a knob position. A
// conversion changed in one must be changed in the other, because setParameterValue stores what
// this returns. Selectors come back as the exact position of their option, so option 3 of an LFO
// shape reads 0.75.
float VirtualAnalogSynth::parameterValue(VaParameter parameter) const {
    switch (parameter) {
        case VaParameter::Lfo1Amount:
            return unitFromBipolar(lfos[0].amount);
        case VaParameter::Lfo1Shape:
            return static_cast<float>(lfos[0].shape) * 0.25f;
        case VaParameter::Lfo1Rate:
            return lfos[0].rate;
        case VaParameter::Lfo1Destination:
            return static_cast<float>(lfos[0].destination) / 6.0f;
        case VaParameter::Lfo2Amount:
            return unitFromBipolar(lfos[1].amount);
        case VaParameter::Lfo2Shape:
            return static_cast<float>(lfos[1].shape) * 0.25f;
        case VaParameter::Lfo2Rate:
            return lfos[1].rate;
        case VaParameter::Lfo2Destination:
            return static_cast<float>(lfos[1].destination) / 6.0f;
        case VaParameter::Osc1Tune:
            return oscillators[0].tune;
        case VaParameter::Osc1Shape:
            return oscillators[0].shape;
        case VaParameter::Osc2Tune:
            return oscillators[1].tune;
        case VaParameter::Osc2Shape:
            return oscillators[1].shape;
        case VaParameter::NoiseType:
            return static_cast<float>(noiseType) * 0.5f;
        case VaParameter::PulseWidth:
            // Undoes the 0.05..0.95 range of the stored width, so a width of 0.275 reads as 0.25.
            return (pulseWidth - 0.05f) / 0.9f;
        case VaParameter::SyncAmount:
            return syncAmount;
        case VaParameter::CrossMod:
            return crossModAmount;
        case VaParameter::Osc1Level:
            return mixerLevels[0];
        case VaParameter::Osc2Level:
            return mixerLevels[1];
        case VaParameter::NoiseLevel:
            return mixerLevels[2];
        case VaParameter::MasterLevel:
            return masterLevel;
        case VaParameter::FilterCutoff:
            return cutoff;
        case VaParameter::FilterResonance:
            return resonance;
        case VaParameter::FilterKeyTrack:
            return keyTracking;
        case VaParameter::FilterDrive:
            return drive;
        case VaParameter::AmpAttack:
            return ampEnvelope.attack;
        case VaParameter::AmpDecay:
            return ampEnvelope.decay;
        case VaParameter::AmpSustain:
            return ampEnvelope.sustain;
        case VaParameter::AmpRelease:
            return ampEnvelope.release;
        case VaParameter::FilterAttack:
            return filterEnvelope.attack;
        case VaParameter::FilterDecay:
            return filterEnvelope.decay;
        case VaParameter::FilterSustain:
            return filterEnvelope.sustain;
        case VaParameter::FilterRelease:
            return filterEnvelope.release;
        case VaParameter::DelayFeedback:
            return delayFeedback;
        case VaParameter::DelayTime:
            return delayTime;
        case VaParameter::DelayMix:
            return delayMix;
        case VaParameter::DelayModulation:
            return delayModulation;
        case VaParameter::DelayStereo:
            return delayStereo;
        case VaParameter::FilterEnvAmount:
            return unitFromBipolar(filterEnvelopeAmount);
        default:
            return 0.0f;
    }
}

// Lists only parameters whose stored number is the knob position itself, so that clamping is all
// the conversion they need. Both playParameterValue and setAutomatedValue write straight through
// this pointer. A parameter that is scaled, snapped or turned into an option must therefore give
// null, or its conversion would be skipped.
float* VirtualAnalogSynth::plainParameterField(VaParameter parameter) {
    switch (parameter) {
        case VaParameter::Lfo1Rate:
            return &lfos[0].rate;
        case VaParameter::Lfo2Rate:
            return &lfos[1].rate;
        case VaParameter::SyncAmount:
            return &syncAmount;
        case VaParameter::CrossMod:
            return &crossModAmount;
        case VaParameter::Osc1Level:
            return &mixerLevels[0];
        case VaParameter::Osc2Level:
            return &mixerLevels[1];
        case VaParameter::NoiseLevel:
            return &mixerLevels[2];
        case VaParameter::MasterLevel:
            return &masterLevel;
        case VaParameter::FilterCutoff:
            return &cutoff;
        case VaParameter::FilterResonance:
            return &resonance;
        case VaParameter::FilterKeyTrack:
            return &keyTracking;
        case VaParameter::FilterDrive:
            return &drive;
        case VaParameter::AmpAttack:
            return &ampEnvelope.attack;
        case VaParameter::AmpDecay:
            return &ampEnvelope.decay;
        case VaParameter::AmpSustain:
            return &ampEnvelope.sustain;
        case VaParameter::AmpRelease:
            return &ampEnvelope.release;
        case VaParameter::FilterAttack:
            return &filterEnvelope.attack;
        case VaParameter::FilterDecay:
            return &filterEnvelope.decay;
        case VaParameter::FilterSustain:
            return &filterEnvelope.sustain;
        case VaParameter::FilterRelease:
            return &filterEnvelope.release;
        case VaParameter::DelayFeedback:
            return &delayFeedback;
        case VaParameter::DelayTime:
            return &delayTime;
        case VaParameter::DelayMix:
            return &delayMix;
        case VaParameter::DelayModulation:
            return &delayModulation;
        case VaParameter::DelayStereo:
            return &delayStereo;
        default:
            return nullptr;
    }
}

void VirtualAnalogSynth::setParameterValue(VaParameter parameter, float value) {
    playParameterValue(parameter, value);
    const int p = parameterIndex(parameter);
    // The value is read back rather than copied, so ownValues holds what was really stored.
    // NoiseType at 0.6 selects option 1 and is remembered as 0.5. Motion and lock glides go
    // through playParameterValue instead, which leaves this value alone while the sounding one
    // moves.
    if (p >= 0) ownValues[p] = parameterValue(parameter);
}

// This is the value last given to setParameterValue, while parameterValue returns the one sounding
// now, which automation may have moved.
float VirtualAnalogSynth::ownParameterValue(VaParameter parameter) const {
    const int p = parameterIndex(parameter);
    return p >= 0 ? ownValues[p] : 0.0f;
}

void VirtualAnalogSynth::playParameterValue(VaParameter parameter, float value) {
    const float v = clamp(value, 0.0f, 1.0f);
    // Plain parameters finish here. The switch below handles only those that need a conversion, so
    // a new plain parameter belongs in plainParameterField alone.
    if (float* field = plainParameterField(parameter)) {
        *field = v;
        return;
    }
    switch (parameter) {
        case VaParameter::Lfo1Amount:
            lfos[0].amount = bipolarFromUnit(v);
            break;
        case VaParameter::Lfo1Shape:
            lfos[0].shape = VaLfoShape(selectorIndex(v, 4.0f, 4));
            break;
        case VaParameter::Lfo1Destination:
            lfos[0].destination = VaLfoDestination(selectorIndex(v, 6.0f, 6));
            break;
        case VaParameter::Lfo2Amount:
            lfos[1].amount = bipolarFromUnit(v);
            break;
        case VaParameter::Lfo2Shape:
            lfos[1].shape = VaLfoShape(selectorIndex(v, 4.0f, 4));
            break;
        case VaParameter::Lfo2Destination:
            lfos[1].destination = VaLfoDestination(selectorIndex(v, 6.0f, 6));
            break;
        case VaParameter::Osc1Tune:
            oscillators[0].tune = quantizeTuningControl(v);
            break;
        case VaParameter::Osc1Shape:
            // Snaps to one of six positions 0.2 apart, so 0.47 becomes 0.4. Such a position lies
            // on a whole waveform with no weight for the next, so a crossfade is heard only when
            // the shape comes from elsewhere, for example through oscillator().
            oscillators[0].shape = std::round(5.0f * v) / 5.0f;
            break;
        case VaParameter::Osc2Tune:
            oscillators[1].tune = quantizeTuningControl(v);
            break;
        case VaParameter::Osc2Shape:
            oscillators[1].shape = std::round(5.0f * v) / 5.0f;
            break;
        case VaParameter::NoiseType:
            noiseType = VaNoiseType(selectorIndex(v, 2.0f, 2));
            break;
        case VaParameter::PulseWidth:
            // The pulse keeps at least 5 % of the cycle on either side, so it never collapses to a
            // constant level at the ends of the knob.
            pulseWidth = 0.05f + 0.9f * v;
            break;
        case VaParameter::FilterEnvAmount:
            filterEnvelopeAmount = bipolarFromUnit(v);
            break;
        default:
            break;
    }
}

// The caller gets the settings themselves. What is written through the reference is neither
// clamped nor snapped, and ownValues does not follow it. An index outside 0..1 gives the nearer
// oscillator.
VaOscillatorSettings& VirtualAnalogSynth::oscillator(int index) {
    return oscillators[clamp(index, 0, 1)];
}

const VaOscillatorSettings& VirtualAnalogSynth::oscillator(int index) const {
    return oscillators[clamp(index, 0, 1)];
}

VaLfoSettings& VirtualAnalogSynth::lfo(int index) {
    return lfos[clamp(index, 0, 1)];
}

const VaLfoSettings& VirtualAnalogSynth::lfo(int index) const {
    return lfos[clamp(index, 0, 1)];
}

// Like the setters after it, this changes the sounding value only and leaves ownValues as it was.
// An index above 2 lands on the noise level.
void VirtualAnalogSynth::setMixerLevel(int index, float level) {
    mixerLevels[clamp(index, 0, 2)] = clamp(level, 0.0f, 1.0f);
}

float VirtualAnalogSynth::mixerLevel(int index) const {
    return mixerLevels[clamp(index, 0, 2)];
}

// Takes the width itself, not a knob position: 0.25 stays 0.25 here, while the PulseWidth
// parameter at 0.25 gives 0.275.
void VirtualAnalogSynth::setPulseWidth(float width) {
    pulseWidth = clamp(width, 0.05f, 0.95f);
}

void VirtualAnalogSynth::setSyncAmount(float amount) {
    syncAmount = clamp(amount, 0.0f, 1.0f);
}

void VirtualAnalogSynth::setCrossModAmount(float amount) {
    crossModAmount = clamp(amount, 0.0f, 1.0f);
}

void VirtualAnalogSynth::setMasterLevel(float level) {
    masterLevel = clamp(level, 0.0f, 1.0f);
}

// Turns a knob position into semitones either side of the centre. Position 0.605 is offset 0.21,
// half of the fine zone, and gives 0.5 semitones. Position 0.855 is offset 0.71 and gives 7. The
// result is continuous up to ±1 and then moves in whole semitones from ±2 to ±12.
float VirtualAnalogSynth::tuningSemitones(float control) {
    const float offset = 2.0f * (clamp(control, 0.0f, 1.0f) - 0.5f);
    const float magnitude = std::fabs(offset);
    const float sign = offset >= 0.0f ? 1.0f : -1.0f;
    if (magnitude < 0.0001f) return 0.0f;
    if (magnitude <= kFineZone) return sign * magnitude / kFineZone;
    return sign * coarseSemitones(magnitude);
}

float VirtualAnalogSynth::quantizeTuningControl(float control) {
    const float c = clamp(control, 0.0f, 1.0f);
    const float offset = 2.0f * (c - 0.5f);
    const float magnitude = std::fabs(offset);
    const float sign = offset >= 0.0f ? 1.0f : -1.0f;
    // A dead band of ±0.006 around the centre snaps to exactly no detune.
    if (magnitude < 0.012f) return 0.5f;
    // The fine zone is kept unrounded so that small detunes stay continuous.
    if (magnitude <= kFineZone) return c;
    const float semitones = coarseSemitones(magnitude);
    // Goes back from the semitone to the centre of its knob range. Position 0.86 is offset 0.72,
    // which rounds to 7 semitones. These sit at 0.42 + 0.5 × 0.58 = 0.71, so 0.855 is stored.
    const float position = kFineZone + (semitones - 2.0f) / 10.0f * kCoarseZone;
    return clamp(0.5f + sign * position / 2.0f, 0.0f, 1.0f);
}

float VirtualAnalogSynth::cutoffFrequency(float control) {
    const float c = clamp(control, 0.0f, 1.0f);
    // Runs from 20 Hz to 20 kHz. The exponent 0.78 lifts the middle of the knob: 0.5 gives about
    // 1117 Hz, where a purely exponential curve would give 632 Hz.
    return 20.0f * std::pow(1000.0f, std::pow(c, 0.78f));
}

float VirtualAnalogSynth::envelopeSeconds(float control, bool release) {
    const float c = clamp(control, 0.0f, 1.0f);
    // Release runs from 4 ms to 8 s and the other stages from 1.5 ms to 3.9 s. Both are
    // exponential, so equal knob travel multiplies the time by an equal factor: at 0.5 they give
    // about 179 ms and 76 ms.
    return release ? 0.004f * std::pow(2000.0f, c) : 0.0015f * std::pow(2600.0f, c);
}

bool VirtualAnalogSynth::supportsMotionAutomation(VaParameter parameter) {
    switch (parameter) {
        case VaParameter::Lfo1Shape:
        case VaParameter::Lfo1Destination:
        case VaParameter::Lfo2Shape:
        case VaParameter::Lfo2Destination:
        case VaParameter::NoiseType:
            // Playback draws lines between points, and for a selector such a line would step
            // through every option lying between two recorded ones. Tuning and oscillator shape
            // are allowed, and playParameterValue snaps their blended values.
            return false;
        default:
            return parameterIndex(parameter) >= 0;
    }
}

}  // namespace audio
