// The sounds the engine's cost is measured on, shared by the benchmark and the instruction count
// tool: the default sound, a worst-case patch, the heaviest sound, the default sound under a busy
// pattern and the same sound held still, each holding 12 voices; the default sound with one and
// with four voices; and an idle instance whose notes and echoes have died away.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "audio/virtual_analog_synth.h"

namespace bench {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

inline constexpr int kRate = 48000;
inline constexpr int kVoices = VirtualAnalogSynth::kVoiceCount;
inline constexpr int kBlock = 256;

inline void holdVoices(VirtualAnalogSynth& synth, int lowestNote, int count = kVoices) {
    for (int i = 0; i < count; ++i)
        synth.noteOn(lowestNote + i, 100);
}

inline void setAll(VirtualAnalogSynth& synth,
                   std::initializer_list<std::pair<VaParameter, float>> values) {
    for (const auto& [parameter, value] : values)
        synth.setParameterValue(parameter, value);
}

inline void defaultPatch(VirtualAnalogSynth& synth) {
    holdVoices(synth, 48);
}

// Both oscillators on the triangle at low notes (all 32 harmonics), full drive, a self-oscillating
// filter, LFO 1 on both shapes, LFO 2 on the cutoff, and the delay on.
inline void worstCasePatch(VirtualAnalogSynth& synth) {
    setAll(synth, {{VaParameter::Osc1Shape, 0.4f},
                   {VaParameter::Osc2Shape, 0.4f},
                   {VaParameter::FilterDrive, 1.0f},
                   {VaParameter::FilterResonance, 1.0f},
                   {VaParameter::Lfo1Amount, 0.9f},
                   {VaParameter::Lfo1Shape, 0.0f},
                   {VaParameter::Lfo1Rate, 0.6f},
                   {VaParameter::Lfo1Destination, 1.0f / 6.0f},
                   {VaParameter::Lfo2Amount, 0.2f},
                   {VaParameter::Lfo2Shape, 0.25f},
                   {VaParameter::Lfo2Rate, 0.7f},
                   {VaParameter::Lfo2Destination, 3.0f / 6.0f},
                   {VaParameter::DelayMix, 0.5f},
                   {VaParameter::DelayFeedback, 0.7f},
                   {VaParameter::DelayModulation, 0.6f}});
    holdVoices(synth, 24);
}

// The most expensive sound: both LFOs on sample-and-hold, one on both oscillators' shapes (so that
// every voice holds shapes of its own, oscillator 2 from the triangle through sine and Super to
// metal), the other on pitch; oscillator 2 on Super, cross-modulation, full drive, a
// self-oscillating filter and the delay on.
inline void heaviestPatch(VirtualAnalogSynth& synth) {
    setAll(synth, {{VaParameter::Osc2Shape, 0.8f},
                   {VaParameter::CrossMod, 0.5f},
                   {VaParameter::FilterDrive, 1.0f},
                   {VaParameter::FilterResonance, 1.0f},
                   {VaParameter::Lfo1Amount, 0.9f},
                   {VaParameter::Lfo1Shape, 1.0f},
                   {VaParameter::Lfo1Rate, 0.6f},
                   {VaParameter::Lfo1Destination, 1.0f / 6.0f},
                   {VaParameter::Lfo2Amount, 0.6f},
                   {VaParameter::Lfo2Shape, 1.0f},
                   {VaParameter::Lfo2Rate, 0.5f},
                   {VaParameter::Lfo2Destination, 0.0f},
                   {VaParameter::DelayMix, 0.5f},
                   {VaParameter::DelayFeedback, 0.7f},
                   {VaParameter::DelayModulation, 0.6f}});
    holdVoices(synth, 36);
}

// The default sound with one voice and with four (one full group of lanes).
inline void oneVoice(VirtualAnalogSynth& synth) {
    holdVoices(synth, 60, 1);
}
inline void fourVoices(VirtualAnalogSynth& synth) {
    holdVoices(synth, 60, 4);
}

// The default sound under a full 64-step pattern: a note on every step, locks on ten parameters
// and five recorded motion lanes.
inline constexpr VaParameter kPatternLocked[] = {
    VaParameter::Lfo1Shape,  VaParameter::Osc1Shape,       VaParameter::PulseWidth,
    VaParameter::Osc2Level,  VaParameter::FilterResonance, VaParameter::FilterDrive,
    VaParameter::AmpDecay,   VaParameter::FilterDecay,     VaParameter::DelayTime,
    VaParameter::DelayStereo};
inline constexpr VaParameter kPatternMoving[] = {VaParameter::FilterCutoff, VaParameter::Lfo2Rate,
                                                 VaParameter::CrossMod, VaParameter::DelayMix,
                                                 VaParameter::MasterLevel};

inline void writePattern(VirtualAnalogSynth& synth) {
    synth.setSequenceLength(64);
    synth.setSequenceTempo(140.0f);
    for (int step = 0; step < 64; ++step) {
        synth.setSequenceStepNote(step, 48 + step % 24, 100);
        for (int i = 0; i < 10; ++i) {
            if ((step + i) % 3 == 0) {
                synth.setSequenceStepParameter(step, kPatternLocked[i], 0.1f + 0.012f * step);
            }
        }
    }
    for (int lane = 0; lane < 5; ++lane) {
        for (int point = 0; point < VirtualAnalogSynth::kMotionLaneLength; ++point) {
            synth.setMotionPoint(kPatternMoving[lane], point,
                                 0.3f + 0.4f * ((point + 97 * lane) % 512) / 512.0f);
        }
    }
}

// The pattern running: its locks and motion move the sound from frame to frame.
inline void sequencerPattern(VirtualAnalogSynth& synth) {
    writePattern(synth);
    holdVoices(synth, 36);
    synth.setSequencerRunning(true);
}

// The same sound held still: the pattern's patch with the sequencer stopped, every locked
// parameter at its middle lock value and every moving one at the middle of its lane, and twelve
// notes from the middle of the pattern's range.
inline void sequencerPatternHeld(VirtualAnalogSynth& synth) {
    writePattern(synth);
    for (VaParameter parameter : kPatternLocked)
        synth.setParameterValue(parameter, 0.1f + 0.012f * 31.5f);
    for (VaParameter parameter : kPatternMoving)
        synth.setParameterValue(parameter, 0.5f);
    holdVoices(synth, 54);
}

// The default sound after twelve notes were played for half a second and released, rendered on
// until their release and delay tails are long over: what an instance costs while nothing plays.
inline constexpr int kIdleTailSeconds = 20;
inline void idleInstance(VirtualAnalogSynth& synth) {
    std::vector<float> buffer(2 * kBlock);
    holdVoices(synth, 48);
    for (int done = 0; done < kRate / 2; done += kBlock)
        synth.render(buffer.data(), kBlock);
    for (int i = 0; i < kVoices; ++i)
        synth.noteOff(48 + i);
    for (int done = 0; done < kIdleTailSeconds * kRate; done += kBlock)
        synth.render(buffer.data(), kBlock);
}

}  // namespace bench
