// The sixteen factory performances. Values are given in the units a sound designer thinks in
// (hertz, seconds, semitones, waveforms) and turned into the panel's normalised values by the
// engine's own curves, inverted below.
//
// Sections: unit conversions; sequence and motion helpers; the designs, basses first, then
// leads, pads and strings, brass, plucks and keys, effects, and the four sequences.
#include "tools/factory_bank/factory_designs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace factory {

namespace {

using audio::VaLfoDestination;
using audio::VaLfoShape;
using audio::VaNoiseType;
using audio::VaParameter;
using audio::VaWaveform;
using audio::VirtualAnalogSynth;
using P = VaParameter;

constexpr double kPi = 3.14159265358979323846;

// Unit conversions: the inverses of the engine's curves.
float cutoffHz(double hz) {
    return float(std::pow(std::log(hz / 20.0) / std::log(1000.0), 1.0 / 0.78));
}
float attackSeconds(double seconds) {  // attack and decay
    return float(std::log(seconds / 0.0015) / std::log(2600.0));
}
float releaseSeconds(double seconds) {
    return float(std::log(seconds / 0.004) / std::log(2000.0));
}
float delaySeconds(double seconds) {
    return float(std::log(seconds / 0.012) / std::log(125.0));
}
float lfoHz(double hz) {
    return float(std::log(hz / 0.03) / std::log(1000.0));
}
float bipolar(double amount) {  // LFO and filter envelope amounts, -1..+1
    return float((amount + 1.0) / 2.0);
}
float wave(VaWaveform waveform) {
    return 0.2f * float(waveform);
}
float lfoShape(VaLfoShape shape) {
    return float(shape) / 4.0f;
}
float lfoDestination(VaLfoDestination destination) {
    return float(destination) / 6.0f;
}
float noise(VaNoiseType type) {
    return float(type) / 2.0f;
}
// Semitones: within ±1 the fine zone, beyond it whole steps of 2 to 12.
float tune(double semitones) {
    const double magnitude = std::fabs(semitones);
    const double sign = semitones < 0.0 ? -1.0 : 1.0;
    if (magnitude <= 1.0) return float(0.5 + sign * magnitude * 0.42 / 2.0);
    return float(0.5 + sign * (0.42 + (std::round(magnitude) - 2.0) * 0.058) / 2.0);
}
// Beats of a tempo in seconds (a delay time in time with the sequence).
double beats(double count, double bpm) {
    return count * 60.0 / bpm;
}

struct Setting {
    P parameter;
    float value;
};

void apply(VirtualAnalogSynth& synth, std::initializer_list<Setting> settings) {
    for (const Setting& setting : settings)
        synth.setParameterValue(setting.parameter, setting.value);
}

// Sequence helpers. A note of -1 is a rest; velocities follow the notes.
void notes(VirtualAnalogSynth& synth, const std::vector<int>& pitches,
           const std::vector<int>& velocities) {
    for (int step = 0; step < int(pitches.size()); ++step) {
        const int velocity = step < int(velocities.size()) ? velocities[step] : 100;
        synth.setSequenceStepNote(step, pitches[step], velocity);
    }
}

void locks(VirtualAnalogSynth& synth, P parameter,
           std::initializer_list<std::pair<int, float>> at) {
    for (const auto& [step, value] : at)
        synth.setSequenceStepParameter(step, parameter, value);
}

// A lane recorded by hand: the shape's value at each point of the pattern (phase 0..1 over the
// whole pattern), with the small unevenness of a hand on a knob.
template <typename Shape>
void motion(VirtualAnalogSynth& synth, P parameter, Shape shape, double wobble) {
    const int points = synth.sequenceLength * VirtualAnalogSynth::kMotionPointsPerStep;
    for (int point = 0; point < points; ++point) {
        const double phase = double(point) / double(points);
        const double hand = wobble * (std::sin(2.0 * kPi * 7.0 * phase + 0.7) * 0.6 +
                                      std::sin(2.0 * kPi * 13.0 * phase + 2.1) * 0.4);
        // Stored as the panel stores a knob: single precision, rounded to 1/1000.
        const double value = std::clamp(shape(phase) + hand, 0.0, 1.0);
        synth.setMotionPoint(parameter, point, float(std::round(value * 1000.0) / 1000.0));
    }
}

double rise(double phase, double from, double to) {  // smooth there and back over the pattern
    return from + (to - from) * 0.5 * (1.0 - std::cos(2.0 * kPi * phase));
}

// --- Basses -------------------------------------------------------------------------------

void subPressure(VirtualAnalogSynth& synth) {
    // A sine an octave down carries the weight, a triangle at pitch the definition; the 18 ms
    // attack spans more than a cycle of the lowest notes, so a note starts without a push of DC.
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Sine)},
                  {P::Osc2Shape, wave(VaWaveform::Triangle)},
                  {P::Osc1Tune, tune(-12)},
                  {P::Osc2Tune, tune(0)},
                  {P::Osc1Level, 0.82f},
                  {P::Osc2Level, 0.3f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(380)},
                  {P::FilterResonance, 0.08f},
                  {P::FilterKeyTrack, 0.5f},
                  {P::FilterDrive, 0.3f},
                  {P::FilterEnvAmount, bipolar(0.3)},
                  {P::FilterAttack, attackSeconds(0.004)},
                  {P::FilterDecay, attackSeconds(0.2)},
                  {P::FilterSustain, 0.2f},
                  {P::FilterRelease, releaseSeconds(0.12)},
                  {P::AmpAttack, attackSeconds(0.018)},
                  {P::AmpDecay, attackSeconds(0.6)},
                  {P::AmpSustain, 0.86f},
                  {P::AmpRelease, releaseSeconds(0.09)},
                  {P::DelayMix, 0.0f},
                  {P::DelayFeedback, 0.0f},
                  {P::MasterLevel, 0.338f}});
}

void roundBass(VirtualAnalogSynth& synth) {
    // A saw and a square, both an octave down: the square keeps the wave even (no DC, unlike a
    // narrow pulse), the filter's envelope gives the round "bow" of each note.
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Shape, wave(VaWaveform::Pulse)},
                  {P::Osc1Tune, tune(-12)},
                  {P::Osc2Tune, tune(-12)},
                  {P::PulseWidth, 0.5f},
                  {P::Osc1Level, 0.62f},
                  {P::Osc2Level, 0.5f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(260)},
                  {P::FilterResonance, 0.3f},
                  {P::FilterKeyTrack, 0.45f},
                  {P::FilterDrive, 0.4f},
                  {P::FilterEnvAmount, bipolar(0.6)},
                  {P::FilterAttack, attackSeconds(0.002)},
                  {P::FilterDecay, attackSeconds(0.22)},
                  {P::FilterSustain, 0.16f},
                  {P::FilterRelease, releaseSeconds(0.15)},
                  {P::AmpAttack, attackSeconds(0.012)},
                  {P::AmpDecay, attackSeconds(0.5)},
                  {P::AmpSustain, 0.74f},
                  {P::AmpRelease, releaseSeconds(0.12)},
                  {P::DelayMix, 0.0f},
                  {P::DelayFeedback, 0.0f},
                  {P::MasterLevel, 0.467f}});
}

// --- Leads --------------------------------------------------------------------------------

void softLead(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Triangle)},
                  {P::Osc2Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Tune, tune(0.06)},
                  {P::Osc1Level, 0.7f},
                  {P::Osc2Level, 0.3f},
                  {P::NoiseLevel, 0.02f},
                  {P::FilterCutoff, cutoffHz(1400)},
                  {P::FilterResonance, 0.22f},
                  {P::FilterKeyTrack, 0.7f},
                  {P::FilterDrive, 0.1f},
                  {P::FilterEnvAmount, bipolar(0.3)},
                  {P::FilterAttack, attackSeconds(0.04)},
                  {P::FilterDecay, attackSeconds(0.5)},
                  {P::FilterSustain, 0.4f},
                  {P::FilterRelease, releaseSeconds(0.3)},
                  {P::AmpAttack, attackSeconds(0.012)},
                  {P::AmpDecay, attackSeconds(0.4)},
                  {P::AmpSustain, 0.82f},
                  {P::AmpRelease, releaseSeconds(0.32)},
                  // A gentle vibrato, 5.4 Hz, about a sixth of a semitone.
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Pitch)},
                  {P::Lfo1Rate, lfoHz(5.4)},
                  {P::Lfo1Amount, bipolar(0.013)},
                  {P::DelayTime, delaySeconds(0.36)},
                  {P::DelayFeedback, 0.34f},
                  {P::DelayMix, 0.2f},
                  {P::DelayModulation, 0.12f},
                  {P::DelayStereo, 0.7f},
                  {P::MasterLevel, 0.254f}});
}

void supersawStack(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Super)},
                  {P::Osc2Shape, wave(VaWaveform::Super)},
                  {P::Osc2Tune, tune(12)},
                  {P::Osc1Level, 0.66f},
                  {P::Osc2Level, 0.4f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(3800)},
                  {P::FilterResonance, 0.12f},
                  {P::FilterKeyTrack, 0.5f},
                  {P::FilterDrive, 0.18f},
                  {P::FilterEnvAmount, bipolar(0.2)},
                  {P::FilterAttack, attackSeconds(0.005)},
                  {P::FilterDecay, attackSeconds(0.7)},
                  {P::FilterSustain, 0.5f},
                  {P::FilterRelease, releaseSeconds(0.5)},
                  {P::AmpAttack, attackSeconds(0.006)},
                  {P::AmpDecay, attackSeconds(0.8)},
                  {P::AmpSustain, 0.84f},
                  {P::AmpRelease, releaseSeconds(0.45)},
                  {P::Lfo2Shape, lfoShape(VaLfoShape::Triangle)},
                  {P::Lfo2Destination, lfoDestination(VaLfoDestination::Pan)},
                  {P::Lfo2Rate, lfoHz(0.35)},
                  {P::Lfo2Amount, bipolar(0.5)},
                  {P::DelayTime, delaySeconds(0.3)},
                  {P::DelayFeedback, 0.3f},
                  {P::DelayMix, 0.18f},
                  {P::DelayModulation, 0.14f},
                  {P::DelayStereo, 0.9f},
                  {P::MasterLevel, 0.516f}});
}

// --- Pads and strings ----------------------------------------------------------------------

void warmPad(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Tune, tune(0.1)},
                  {P::Osc1Level, 0.6f},
                  {P::Osc2Level, 0.6f},
                  {P::NoiseType, noise(VaNoiseType::Pink)},
                  {P::NoiseLevel, 0.05f},
                  {P::FilterCutoff, cutoffHz(900)},
                  {P::FilterResonance, 0.2f},
                  {P::FilterKeyTrack, 0.4f},
                  {P::FilterDrive, 0.1f},
                  {P::FilterEnvAmount, bipolar(0.32)},
                  {P::FilterAttack, attackSeconds(1.1)},
                  {P::FilterDecay, attackSeconds(2.0)},
                  {P::FilterSustain, 0.45f},
                  {P::FilterRelease, releaseSeconds(2.0)},
                  {P::AmpAttack, attackSeconds(0.7)},
                  {P::AmpDecay, attackSeconds(1.5)},
                  {P::AmpSustain, 0.9f},
                  {P::AmpRelease, releaseSeconds(1.8)},
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Triangle)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Cutoff)},
                  {P::Lfo1Rate, lfoHz(0.18)},
                  {P::Lfo1Amount, bipolar(0.12)},
                  {P::Lfo2Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo2Destination, lfoDestination(VaLfoDestination::Delay)},
                  {P::Lfo2Rate, lfoHz(0.5)},
                  {P::Lfo2Amount, bipolar(0.08)},
                  {P::DelayTime, delaySeconds(0.42)},
                  {P::DelayFeedback, 0.42f},
                  {P::DelayMix, 0.26f},
                  {P::DelayModulation, 0.14f},
                  {P::DelayStereo, 0.85f},
                  {P::MasterLevel, 0.304f}});
}

void glassPad(VirtualAnalogSynth& synth) {
    // A triangle and a sine an octave up; LFO 1 morphs both shapes a little towards their
    // neighbours (square and the unison saw) for the shimmer. Every shape it visits is even, so
    // the morph moves the colour and never the middle of the wave.
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Triangle)},
                  {P::Osc2Shape, wave(VaWaveform::Sine)},
                  {P::Osc2Tune, tune(12)},
                  {P::PulseWidth, 0.5f},
                  {P::Osc1Level, 0.56f},
                  {P::Osc2Level, 0.4f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(3400)},
                  {P::FilterResonance, 0.3f},
                  {P::FilterKeyTrack, 0.6f},
                  {P::FilterDrive, 0.0f},
                  {P::FilterEnvAmount, bipolar(-0.2)},
                  {P::FilterAttack, attackSeconds(0.9)},
                  {P::FilterDecay, attackSeconds(2.5)},
                  {P::FilterSustain, 0.6f},
                  {P::FilterRelease, releaseSeconds(2.5)},
                  {P::AmpAttack, attackSeconds(0.35)},
                  {P::AmpDecay, attackSeconds(2.0)},
                  {P::AmpSustain, 0.8f},
                  {P::AmpRelease, releaseSeconds(2.6)},
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Triangle)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Shape)},
                  {P::Lfo1Rate, lfoHz(0.7)},
                  {P::Lfo1Amount, bipolar(0.32)},
                  {P::Lfo2Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo2Destination, lfoDestination(VaLfoDestination::Pan)},
                  {P::Lfo2Rate, lfoHz(0.22)},
                  {P::Lfo2Amount, bipolar(0.6)},
                  {P::DelayTime, delaySeconds(0.55)},
                  {P::DelayFeedback, 0.5f},
                  {P::DelayMix, 0.3f},
                  {P::DelayModulation, 0.12f},
                  {P::DelayStereo, 1.0f},
                  {P::MasterLevel, 0.305f}});
}

void stringEnsemble(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Tune, tune(-0.12)},
                  {P::Osc1Level, 0.58f},
                  {P::Osc2Level, 0.58f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(2400)},
                  {P::FilterResonance, 0.1f},
                  {P::FilterKeyTrack, 0.6f},
                  {P::FilterDrive, 0.0f},
                  {P::FilterEnvAmount, bipolar(0.12)},
                  {P::FilterAttack, attackSeconds(0.4)},
                  {P::FilterDecay, attackSeconds(1.2)},
                  {P::FilterSustain, 0.7f},
                  {P::FilterRelease, releaseSeconds(0.9)},
                  {P::AmpAttack, attackSeconds(0.32)},
                  {P::AmpDecay, attackSeconds(1.0)},
                  {P::AmpSustain, 0.92f},
                  {P::AmpRelease, releaseSeconds(0.9)},
                  // Ensemble: a slow vibrato against the detune, the short delay as a chorus.
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Triangle)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Pitch)},
                  {P::Lfo1Rate, lfoHz(4.6)},
                  {P::Lfo1Amount, bipolar(0.006)},
                  {P::Lfo2Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo2Destination, lfoDestination(VaLfoDestination::Delay)},
                  {P::Lfo2Rate, lfoHz(0.8)},
                  {P::Lfo2Amount, bipolar(0.04)},
                  {P::DelayTime, delaySeconds(0.018)},
                  {P::DelayFeedback, 0.12f},
                  {P::DelayMix, 0.42f},
                  {P::DelayModulation, 0.16f},
                  {P::DelayStereo, 1.0f},
                  {P::MasterLevel, 0.318f}});
}

// --- Brass --------------------------------------------------------------------------------

void brassSection(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Tune, tune(0.08)},
                  {P::Osc1Level, 0.66f},
                  {P::Osc2Level, 0.56f},
                  {P::NoiseLevel, 0.03f},
                  {P::FilterCutoff, cutoffHz(520)},
                  {P::FilterResonance, 0.16f},
                  {P::FilterKeyTrack, 0.75f},
                  {P::FilterDrive, 0.16f},
                  {P::FilterEnvAmount, bipolar(0.55)},
                  // The filter opens a little after the note: the swell of a brass attack.
                  {P::FilterAttack, attackSeconds(0.09)},
                  {P::FilterDecay, attackSeconds(0.6)},
                  {P::FilterSustain, 0.55f},
                  {P::FilterRelease, releaseSeconds(0.25)},
                  {P::AmpAttack, attackSeconds(0.03)},
                  {P::AmpDecay, attackSeconds(0.5)},
                  {P::AmpSustain, 0.86f},
                  {P::AmpRelease, releaseSeconds(0.22)},
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Pitch)},
                  {P::Lfo1Rate, lfoHz(5.0)},
                  {P::Lfo1Amount, bipolar(0.004)},
                  {P::DelayTime, delaySeconds(0.09)},
                  {P::DelayFeedback, 0.18f},
                  {P::DelayMix, 0.14f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 0.8f},
                  {P::MasterLevel, 0.297f}});
}

// --- Plucks and keys -------------------------------------------------------------------------

void glassPluck(VirtualAnalogSynth& synth) {
    // A square (an even pulse: no DC) and a triangle an octave up, plucked by the filter.
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Pulse)},
                  {P::Osc2Shape, wave(VaWaveform::Triangle)},
                  {P::Osc2Tune, tune(12)},
                  {P::PulseWidth, 0.5f},
                  {P::Osc1Level, 0.62f},
                  {P::Osc2Level, 0.4f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(380)},
                  {P::FilterResonance, 0.34f},
                  {P::FilterKeyTrack, 0.8f},
                  {P::FilterDrive, 0.15f},
                  {P::FilterEnvAmount, bipolar(0.78)},
                  {P::FilterAttack, attackSeconds(0.0015)},
                  {P::FilterDecay, attackSeconds(0.16)},
                  {P::FilterSustain, 0.0f},
                  {P::FilterRelease, releaseSeconds(0.2)},
                  {P::AmpAttack, attackSeconds(0.002)},
                  {P::AmpDecay, attackSeconds(0.45)},
                  {P::AmpSustain, 0.0f},
                  {P::AmpRelease, releaseSeconds(0.3)},
                  {P::DelayTime, delaySeconds(0.375)},
                  {P::DelayFeedback, 0.38f},
                  {P::DelayMix, 0.24f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 1.0f},
                  {P::MasterLevel, 0.608f}});
}

void metalBells(VirtualAnalogSynth& synth) {
    // Two sines a tritone apart (1 : 1.414), the upper one phase-modulated by the lower: the
    // sidebands fall at 0.41, 2.41, 3.41 … times the note, between its harmonics, as a bell's
    // partials do. The filter's envelope lets the clang die before the body.
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Sine)},
                  {P::Osc2Shape, wave(VaWaveform::Sine)},
                  {P::Osc2Tune, tune(6)},
                  {P::CrossMod, 0.7f},
                  {P::Osc1Level, 0.5f},
                  {P::Osc2Level, 0.7f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(2400)},
                  {P::FilterResonance, 0.1f},
                  {P::FilterKeyTrack, 0.8f},
                  {P::FilterDrive, 0.0f},
                  {P::FilterEnvAmount, bipolar(0.35)},
                  {P::FilterAttack, attackSeconds(0.0015)},
                  {P::FilterDecay, attackSeconds(0.7)},
                  {P::FilterSustain, 0.0f},
                  {P::FilterRelease, releaseSeconds(1.2)},
                  {P::AmpAttack, attackSeconds(0.0015)},
                  {P::AmpDecay, attackSeconds(2.2)},
                  {P::AmpSustain, 0.0f},
                  {P::AmpRelease, releaseSeconds(1.8)},
                  {P::DelayTime, delaySeconds(0.48)},
                  {P::DelayFeedback, 0.4f},
                  {P::DelayMix, 0.22f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 0.9f},
                  {P::MasterLevel, 0.387f}});
}

void electricKeys(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Sine)},
                  {P::Osc2Shape, wave(VaWaveform::Triangle)},
                  {P::Osc2Tune, tune(12)},
                  {P::CrossMod, 0.35f},
                  {P::Osc1Level, 0.72f},
                  {P::Osc2Level, 0.28f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(1800)},
                  {P::FilterResonance, 0.1f},
                  {P::FilterKeyTrack, 0.6f},
                  {P::FilterDrive, 0.25f},
                  {P::FilterEnvAmount, bipolar(0.35)},
                  {P::FilterAttack, attackSeconds(0.0015)},
                  {P::FilterDecay, attackSeconds(0.4)},
                  {P::FilterSustain, 0.2f},
                  {P::FilterRelease, releaseSeconds(0.4)},
                  {P::AmpAttack, attackSeconds(0.002)},
                  {P::AmpDecay, attackSeconds(1.6)},
                  {P::AmpSustain, 0.35f},
                  {P::AmpRelease, releaseSeconds(0.45)},
                  // A slow tremolo across the stereo field.
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Pan)},
                  {P::Lfo1Rate, lfoHz(3.2)},
                  {P::Lfo1Amount, bipolar(0.55)},
                  {P::DelayTime, delaySeconds(0.28)},
                  {P::DelayFeedback, 0.22f},
                  {P::DelayMix, 0.12f},
                  {P::DelayModulation, 0.12f},
                  {P::DelayStereo, 0.8f},
                  {P::MasterLevel, 0.388f}});
}

// --- Effects --------------------------------------------------------------------------------

// The filter alone: above 94 % resonance it rings as a sine of its own, and with full key
// tracking it plays in tune from the keyboard (its cutoff sits on C4 for note 60).
void filterWhistle(VirtualAnalogSynth& synth) {
    apply(synth, {{P::Osc1Level, 0.0f},
                  {P::Osc2Level, 0.0f},
                  {P::NoiseType, noise(VaNoiseType::Pink)},
                  {P::NoiseLevel, 0.03f},
                  {P::FilterCutoff, cutoffHz(261.63)},
                  {P::FilterResonance, 1.0f},
                  {P::FilterKeyTrack, 1.0f},
                  {P::FilterDrive, 0.0f},
                  {P::FilterEnvAmount, bipolar(0.0)},
                  {P::AmpAttack, attackSeconds(0.06)},
                  {P::AmpDecay, attackSeconds(0.5)},
                  {P::AmpSustain, 0.9f},
                  {P::AmpRelease, releaseSeconds(0.6)},
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Cutoff)},
                  {P::Lfo1Rate, lfoHz(5.2)},
                  {P::Lfo1Amount, bipolar(0.006)},
                  {P::DelayTime, delaySeconds(0.45)},
                  {P::DelayFeedback, 0.45f},
                  {P::DelayMix, 0.28f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 0.9f},
                  {P::MasterLevel, 0.43f}});
}

// --- Sequences -------------------------------------------------------------------------------

// A resonant acid line: the cutoff glides between its locks, the resonance follows a recorded
// hand, accents come from the velocities. From the keys it plays darker and calmer than in its
// pattern (a resonant peak on a chord's notes would be far louder than the line).
void acidRun(VirtualAnalogSynth& synth) {
    const double bpm = 126.0;
    synth.setSequenceTempo(float(bpm));
    synth.setSequenceLength(16);
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Shape, wave(VaWaveform::Pulse)},
                  {P::Osc2Tune, tune(-12)},
                  {P::PulseWidth, 0.5f},
                  {P::Osc1Level, 0.76f},
                  {P::Osc2Level, 0.22f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(100)},
                  {P::FilterResonance, 0.55f},
                  {P::FilterKeyTrack, 0.35f},
                  {P::FilterDrive, 0.52f},
                  {P::FilterEnvAmount, bipolar(0.7)},
                  {P::FilterAttack, attackSeconds(0.0015)},
                  {P::FilterDecay, attackSeconds(0.16)},
                  {P::FilterSustain, 0.08f},
                  {P::FilterRelease, releaseSeconds(0.1)},
                  {P::AmpAttack, attackSeconds(0.0015)},
                  {P::AmpDecay, attackSeconds(0.35)},
                  {P::AmpSustain, 0.6f},
                  {P::AmpRelease, releaseSeconds(0.06)},
                  {P::DelayTime, delaySeconds(beats(0.75, bpm))},
                  {P::DelayFeedback, 0.36f},
                  {P::DelayMix, 0.16f},
                  {P::DelayModulation, 0.08f},
                  {P::DelayStereo, 0.8f},
                  {P::MasterLevel, 0.321f}});
    notes(synth, {33, 45, -1, 33, 43, 45, -1, 33, 36, 33, 48, 40, 33, -1, 43, 45},
          {120, 90, 100, 96, 118, 88, 100, 92, 122, 90, 110, 94, 118, 100, 96, 112});
    locks(synth, P::FilterCutoff,
          {{0, cutoffHz(180)}, {6, cutoffHz(900)}, {10, cutoffHz(420)}, {13, cutoffHz(1500)}});
    motion(
        synth, P::FilterResonance, [](double phase) { return rise(phase, 0.55, 0.8); }, 0.012);
}

// A hard-synced lead. Oscillator 2, a pulse a fifth up, restarts with every cycle of oscillator
// 1, so each cycle holds one and a half of its pulses; its width, 0.3745 = (1 + 0.498) / 4, is
// the one at which the whole and the half pulse together average to zero (a synced saw would
// carry a DC of a sixth of its level). The free saw of oscillator 1 was recorded swelling in
// against it, the cutoff glides between locks.
void syncLead(VirtualAnalogSynth& synth) {
    const double bpm = 112.0;
    synth.setSequenceTempo(float(bpm));
    synth.setSequenceLength(32);
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Saw)},
                  {P::Osc2Shape, wave(VaWaveform::Pulse)},
                  {P::Osc2Tune, tune(7)},
                  {P::PulseWidth, float((0.3745 - 0.05) / 0.9)},
                  {P::SyncAmount, 1.0f},
                  {P::Osc1Level, 0.3f},
                  {P::Osc2Level, 0.7f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(2600)},
                  {P::FilterResonance, 0.24f},
                  {P::FilterKeyTrack, 0.6f},
                  {P::FilterDrive, 0.05f},
                  {P::FilterEnvAmount, bipolar(0.3)},
                  {P::FilterAttack, attackSeconds(0.003)},
                  {P::FilterDecay, attackSeconds(0.3)},
                  {P::FilterSustain, 0.5f},
                  {P::FilterRelease, releaseSeconds(0.2)},
                  {P::AmpAttack, attackSeconds(0.006)},
                  {P::AmpDecay, attackSeconds(0.4)},
                  {P::AmpSustain, 0.8f},
                  {P::AmpRelease, releaseSeconds(0.18)},
                  {P::Lfo1Shape, lfoShape(VaLfoShape::Sine)},
                  {P::Lfo1Destination, lfoDestination(VaLfoDestination::Pitch)},
                  {P::Lfo1Rate, lfoHz(5.6)},
                  {P::Lfo1Amount, bipolar(0.008)},
                  {P::DelayTime, delaySeconds(beats(0.75, bpm))},
                  {P::DelayFeedback, 0.4f},
                  {P::DelayMix, 0.22f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 0.9f},
                  {P::MasterLevel, 0.262f}});
    // E minor: a phrase and its answer.
    notes(synth, {64, -1, 67, 71, -1, 69, 67, 64, 62, -1, 64, -1, 67, 66, 64, -1,
                  64, -1, 67, 71, -1, 74, 72, 71, 69, -1, 67, 69, 71, -1, -1, -1},
          {112, 100, 96, 120, 100, 100, 92,  104, 108, 100, 96, 100, 116, 90,  100, 100,
           112, 100, 96, 120, 100, 124, 100, 96,  110, 100, 96, 100, 118, 100, 100, 100});
    locks(synth, P::FilterCutoff,
          {{0, cutoffHz(1800)}, {12, cutoffHz(5200)}, {20, cutoffHz(2400)}, {28, cutoffHz(6400)}});
    motion(
        synth, P::Osc1Level, [](double phase) { return rise(phase, 0.05, 0.6); }, 0.015);
}

// Soft mallet arpeggios through a long echo: a triangle with a sine an octave up, lightly
// cross-modulated, a short decay and little filter movement, so the echoes carry the line. The
// cutoff glides between locks, the echo's feedback and mix were recorded rising into the second
// half.
void echoArpeggio(VirtualAnalogSynth& synth) {
    const double bpm = 98.0;
    synth.setSequenceTempo(float(bpm));
    synth.setSequenceLength(16);
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Triangle)},
                  {P::Osc2Shape, wave(VaWaveform::Sine)},
                  {P::Osc2Tune, tune(12)},
                  {P::CrossMod, 0.18f},
                  {P::Osc1Level, 0.7f},
                  {P::Osc2Level, 0.36f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(1600)},
                  {P::FilterResonance, 0.12f},
                  {P::FilterKeyTrack, 0.6f},
                  {P::FilterDrive, 0.0f},
                  {P::FilterEnvAmount, bipolar(0.25)},
                  {P::FilterAttack, attackSeconds(0.0015)},
                  {P::FilterDecay, attackSeconds(0.12)},
                  {P::FilterSustain, 0.0f},
                  {P::FilterRelease, releaseSeconds(0.2)},
                  {P::AmpAttack, attackSeconds(0.004)},
                  {P::AmpDecay, attackSeconds(0.22)},
                  {P::AmpSustain, 0.0f},
                  {P::AmpRelease, releaseSeconds(0.2)},
                  {P::DelayTime, delaySeconds(beats(0.75, bpm))},
                  {P::DelayFeedback, 0.38f},
                  {P::DelayMix, 0.24f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 1.0f},
                  {P::MasterLevel, 0.764f}});
    // A minor seven, then F major seven.
    notes(synth, {57, 60, 64, 67, 69, 67, 64, 60, 53, 57, 60, 64, 65, 64, 60, 57},
          {118, 92, 100, 96, 112, 90, 98, 94, 118, 92, 100, 96, 112, 90, 98, 94});
    locks(synth, P::FilterCutoff, {{0, cutoffHz(900)}, {7, cutoffHz(3200)}, {12, cutoffHz(1400)}});
    motion(
        synth, P::DelayFeedback, [](double phase) { return rise(phase, 0.28, 0.58); }, 0.01);
    motion(
        synth, P::DelayMix, [](double phase) { return rise(phase, 0.16, 0.34); }, 0.008);
}

// A drifting pulse bass line: two squares (even pulses, no DC), the second's tuning recorded
// drifting a few cents against the first so they beat slower and faster, its level swelling;
// the cutoff glides between four locks. The 25 ms attack spans two cycles of the lowest note,
// so the notes start without a push of DC.
void pulseDrift(VirtualAnalogSynth& synth) {
    const double bpm = 118.0;
    synth.setSequenceTempo(float(bpm));
    synth.setSequenceLength(32);
    apply(synth, {{P::Osc1Shape, wave(VaWaveform::Pulse)},
                  {P::Osc2Shape, wave(VaWaveform::Pulse)},
                  {P::Osc2Tune, tune(0.08)},
                  {P::PulseWidth, 0.5f},
                  {P::Osc1Level, 0.62f},
                  {P::Osc2Level, 0.3f},
                  {P::NoiseLevel, 0.0f},
                  {P::FilterCutoff, cutoffHz(600)},
                  {P::FilterResonance, 0.38f},
                  {P::FilterKeyTrack, 0.5f},
                  {P::FilterDrive, 0.3f},
                  {P::FilterEnvAmount, bipolar(0.5)},
                  {P::FilterAttack, attackSeconds(0.002)},
                  {P::FilterDecay, attackSeconds(0.2)},
                  {P::FilterSustain, 0.2f},
                  {P::FilterRelease, releaseSeconds(0.15)},
                  {P::AmpAttack, attackSeconds(0.025)},
                  {P::AmpDecay, attackSeconds(0.3)},
                  {P::AmpSustain, 0.55f},
                  {P::AmpRelease, releaseSeconds(0.1)},
                  {P::DelayTime, delaySeconds(beats(0.5, bpm))},
                  {P::DelayFeedback, 0.3f},
                  {P::DelayMix, 0.14f},
                  {P::DelayModulation, 0.1f},
                  {P::DelayStereo, 0.7f},
                  {P::MasterLevel, 0.269f}});
    // D minor, up to F and down to B flat.
    notes(synth, {38, 50, 38, 45, 38, 50, 48, 45, 38, 50, 38, 45, 41, 53, 48, 45,
                  46, 58, 46, 53, 46, 58, 57, 53, 45, 57, 45, 52, 45, 57, 52, 49},
          {116, 84, 100, 92, 112, 84, 96, 90, 116, 84, 100, 92, 112, 88, 96,  90,
           116, 84, 100, 92, 112, 84, 96, 90, 116, 84, 100, 92, 112, 88, 104, 96});
    locks(synth, P::FilterCutoff,
          {{0, cutoffHz(400)}, {8, cutoffHz(1100)}, {16, cutoffHz(520)}, {24, cutoffHz(1600)}});
    // Between 2 and 14 cents sharp (the fine zone: 0.21 of the knob per semitone).
    motion(
        synth, P::Osc2Tune,
        [](double phase) { return 0.5 + 0.21 * (0.08 + 0.06 * std::sin(2 * kPi * phase * 2)); },
        0.0);
    motion(
        synth, P::Osc2Level, [](double phase) { return rise(phase, 0.1, 0.45); }, 0.01);
}

const Design kDesigns[] = {
    {"01-acid-run", "Acid Run", &acidRun, 45, "Sequence", Audition::Sequence,
     "Start the sequence; turn CUTOFF and RES while it runs"},
    {"02-sub-pressure", "Sub Pressure", &subPressure, 48, "Bass", Audition::Phrase,
     "Lower row of keys; DRIVE for grit"},
    {"03-round-bass", "Round Bass", &roundBass, 48, "Bass", Audition::Phrase,
     "Lower row of keys; ENV AMT for more pluck"},
    {"04-sync-lead", "Sync Lead", &syncLead, 64, "Sequence", Audition::Sequence,
     "Start the sequence; OSC 1 blends the free saw into the synced pulse"},
    {"05-soft-lead", "Soft Lead", &softLead, 72, "Lead", Audition::Chord,
     "Single notes on the upper row; the vibrato is LFO 1"},
    {"06-supersaw-stack", "Supersaw Stack", &supersawStack, 60, "Lead", Audition::Chord,
     "Chords; CUTOFF opens it up"},
    {"07-warm-pad", "Warm Pad", &warmPad, 57, "Pad", Audition::Chord,
     "Hold chords and let them breathe"},
    {"08-glass-pad", "Glass Pad", &glassPad, 64, "Pad", Audition::Chord,
     "Slow chords; LFO 1 morphs the shapes"},
    {"09-string-ensemble", "String Ensemble", &stringEnsemble, 60, "Strings", Audition::Chord,
     "Chords in the middle of the keyboard"},
    {"10-brass-section", "Brass Section", &brassSection, 55, "Brass", Audition::Chord,
     "Short chord stabs; the filter swells in"},
    {"11-glass-pluck", "Glass Pluck", &glassPluck, 69, "Pluck", Audition::Phrase,
     "Quick notes; the echo answers"},
    {"12-echo-arpeggio", "Echo Arpeggio", &echoArpeggio, 57, "Sequence", Audition::Sequence,
     "Start the sequence; echo FDBK and MIX rise"},
    {"13-metal-bells", "Metal Bells", &metalBells, 72, "Bells", Audition::Phrase,
     "Single notes high up; X-MOD for more clang"},
    {"14-electric-keys", "Electric Keys", &electricKeys, 60, "Keys", Audition::Phrase,
     "Chords and melodies; the tremolo pans"},
    {"15-filter-whistle", "Filter Whistle", &filterWhistle, 72, "Effect", Audition::Chord,
     "A slow melody: the filter itself sings"},
    {"16-pulse-drift", "Pulse Drift", &pulseDrift, 38, "Sequence", Audition::Sequence,
     "Start the sequence; the detune drifts"},
};

}  // namespace

int designCount() {
    return int(std::size(kDesigns));
}

const Design& design(int index) {
    return kDesigns[std::clamp(index, 0, designCount() - 1)];
}

void buildDesign(int index, VirtualAnalogSynth& synth) {
    design(index).build(synth);
}

}  // namespace factory
