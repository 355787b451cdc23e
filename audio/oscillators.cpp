// Oscillators and noise: six morphing waveforms, band-limited by polynomial steps (saw, pulse) or
// by additive synthesis (triangle), the five-phase unison saw, and white, pink and digital noise.
#include <algorithm>
#include <array>
#include <cmath>

#include "audio/baseline_lanes.h"
#include "audio/virtual_analog_synth.h"
#include "audio/voice_dsp.h"

namespace audio {

using dsp::clamp;

namespace {

// Odd sine harmonics h = 2i + 1 weighted 1.13327944 × (−1)^i / h^1.65: they fall off more slowly
// than a true triangle's 1/h², a brighter wave whose full sum peaks at 1.61 at a quarter cycle.
const std::array<float, dsp::kTriangleHarmonics> kVintageTriangleCoefficients = [] {
    // TriangleSum goes up to harmonic 63 and reads entry i for harmonic 2i + 1, so the table must
    // hold at least 32 entries. The first is 1.133 and the second, for harmonic 3, about −0.185.
    std::array<float, dsp::kTriangleHarmonics> table{};
    for (int i = 0; i < dsp::kTriangleHarmonics; ++i) {
        const double harmonic = 2.0 * i + 1.0;
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        table[i] = static_cast<float>(1.13327944 * sign / std::pow(harmonic, 1.65));
    }
    return table;
}();

}  // namespace

const float* dsp::vintageTriangleCoefficients() {
    return kVintageTriangleCoefficients.data();
}

float VirtualAnalogSynth::waveformSample(VaWaveform waveform, double phase, double increment,
                                         float pulseWidth) const {
    const int w = static_cast<int>(waveform);
    // Without this check a waveform number above 5 would reach the default case of waveformLanes
    // and sound as metal.
    if (w < 0 || w > 5) return 0.0f;
    // Asked for directly, Super is a plain saw: its unison needs a voice's five phases.
    generic::Phases phases;
    generic::Phases increments;
    for (int k = 0; k < dsp::kUnisonCount; ++k) {
        phases.element[k] = generic::splat(dsp::wrapUnit(phase));
        increments.element[k] = generic::splat(increment);
    }
    // Every lane holds the same input, so lane 0 is the answer.
    return generic::waveformLanes(waveform == VaWaveform::Super ? 0 : w, phases, nullptr,
                                  increments, phases.element[2], generic::splat(pulseWidth))[0];
}

const dsp::ShapeMorph& VirtualAnalogSynth::shapeMorph(int index, float shape) {
    Memo<dsp::ShapeMorph>& morph = shapeMorphs[index == 0 ? 0 : 1];
    // The crossfade is worked out again only when the shape differs from the last one for this
    // oscillator. Shape 0.5 gives position 2.5, which is waveform 2 halfway through its fade to 3.
    // The returned reference changes with the next new shape.
    if (morph.input != shape) {
        const generic::MorphLanes lanes = generic::morphLanes(generic::splat(shape));
        morph.input = shape;
        morph.output = {lanes.waveform[0], lanes.weight[0]};
    }
    return morph.output;
}

float VirtualAnalogSynth::renderOscillator(Voice& voice, int index, double frequency, float shape,
                                           float pulseWidth, float syncReset, float phaseOffset,
                                           bool& wrapped) {
    double* phases = index == 0 ? voice.osc1Phase : voice.osc2Phase;
    for (int k = 0; k < dsp::kUnisonCount; ++k)
        phases[k] = dsp::unitFraction(phases[k]);
    const float reset = clamp(syncReset, 0.0f, 1.0f);
    // The reset pulls all unison phases towards zero in proportion: 0.25 moves a phase of 0.8 to
    // 0.6, and 1 restarts the cycle. It comes before the sample is read, so it is heard at once
    // and is not reported as a wrap.
    if (reset > 0.0f) {
        for (int k = 0; k < dsp::kUnisonCount; ++k)
            phases[k] *= 1.0 - reset;
    }
    const double rate = static_cast<double>(sampleRate);
    // At 48 kHz the frequency is held between 1 Hz and 21120 Hz. The unison ratios are applied
    // after this limit.
    const double increment = std::min(0.44 * rate, std::max(1.0, frequency)) / rate;
    generic::Phases lanePhases;
    generic::Phases increments;
    for (int k = 0; k < dsp::kUnisonCount; ++k) {
        lanePhases.element[k] = generic::splat(phases[k]);
        increments.element[k] = generic::splat(dsp::kUnisonRatios[k] * increment);
    }
    const dsp::ShapeMorph& morph = shapeMorph(index, shape);
    // Marking the lanes uniform lets oscillatorSample compute one waveform, or two during a
    // crossfade, without checking each lane.
    const generic::MorphLanes lanes{generic::splat(morph.waveform), generic::splat(morph.weight),
                                    true};
    const generic::D offset = generic::splat(static_cast<double>(phaseOffset));
    generic::L laneWrapped;
    // The offset shifts only where the waveform is read. It never enters the stored phases, so
    // phase modulation does not build up into a pitch drift.
    const float out =
        generic::oscillatorSample(lanePhases, increments, lanes, generic::splat(pulseWidth),
                                  phaseOffset != 0.0f ? &offset : nullptr, laneWrapped)[0];
    // oscillatorSample advanced the lane copies, so they must go back to the voice or the next
    // sample would repeat this one.
    for (int k = 0; k < dsp::kUnisonCount; ++k)
        phases[k] = lanePhases.element[k][0];
    wrapped = laneWrapped[0] != 0;
    return out;
}

float VirtualAnalogSynth::renderNoise(Voice& voice) {
    generic::U state = generic::splat(voice.noiseState);
    generic::F pink = generic::splat(voice.pinkState);
    const float out = generic::noiseSample(state, pink, noiseType)[0];
    // Both states return to the voice, so its noise continues from here and stays independent of
    // other voices.
    voice.noiseState = state[0];
    voice.pinkState = pink[0];
    return out;
}

}  // namespace audio
