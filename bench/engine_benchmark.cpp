// Engine cost per voice-sample: 12 held voices rendering one second at 48 kHz per iteration, for
// the default sound, a worst-case patch, and the default sound under a busy sequencer pattern.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/virtual_analog_synth.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

constexpr int kRate = 48000;
constexpr int kVoices = VirtualAnalogSynth::kVoiceCount;
constexpr int kBlock = 256;

void holdVoices(VirtualAnalogSynth& synth, int lowestNote) {
    for (int i = 0; i < kVoices; ++i)
        synth.noteOn(lowestNote + i, 100);
}

void renderSecond(benchmark::State& state, VirtualAnalogSynth& synth) {
    std::vector<float> buffer(2 * kBlock);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock)
            synth.render(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Seconds per voice-sample, shown with an SI prefix: "42.1n" is 42.1 ns.
    state.counters["per_voice_sample"] = benchmark::Counter(
        static_cast<double>(kVoices) * kRate,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void setAll(VirtualAnalogSynth& synth,
            std::initializer_list<std::pair<VaParameter, float>> values) {
    for (const auto& [parameter, value] : values)
        synth.setParameterValue(parameter, value);
}

void BM_DefaultPatch(benchmark::State& state) {
    auto synth = std::make_unique<VirtualAnalogSynth>(kRate);
    holdVoices(*synth, 48);
    renderSecond(state, *synth);
}

// Both oscillators on the triangle at low notes (all 32 harmonics), full drive, a self-oscillating
// filter, both LFOs moving pitch and shape, and the delay on.
void BM_WorstCasePatch(benchmark::State& state) {
    auto synth = std::make_unique<VirtualAnalogSynth>(kRate);
    setAll(*synth, {{VaParameter::Osc1Shape, 0.4f},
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
    holdVoices(*synth, 24);
    renderSecond(state, *synth);
}

// The default sound with the sequencer running a full 64-step pattern: a note on every step, locks
// on ten parameters and five recorded motion lanes.
void BM_SequencerPattern(benchmark::State& state) {
    auto synth = std::make_unique<VirtualAnalogSynth>(kRate);
    synth->setSequenceLength(64);
    synth->setSequenceTempo(140.0f);
    const VaParameter locked[] = {VaParameter::Lfo1Shape,       VaParameter::Osc1Shape,
                                  VaParameter::PulseWidth,      VaParameter::Osc2Level,
                                  VaParameter::FilterResonance, VaParameter::FilterDrive,
                                  VaParameter::AmpDecay,        VaParameter::FilterDecay,
                                  VaParameter::DelayTime,       VaParameter::DelayStereo};
    const VaParameter moving[] = {VaParameter::FilterCutoff, VaParameter::Lfo2Rate,
                                  VaParameter::CrossMod, VaParameter::DelayMix,
                                  VaParameter::MasterLevel};
    for (int step = 0; step < 64; ++step) {
        synth->setSequenceStepNote(step, 48 + step % 24, 100);
        for (int i = 0; i < 10; ++i) {
            if ((step + i) % 3 == 0) {
                synth->setSequenceStepParameter(step, locked[i], 0.1f + 0.012f * step);
            }
        }
    }
    for (int lane = 0; lane < 5; ++lane) {
        for (int point = 0; point < VirtualAnalogSynth::kMotionLaneLength; ++point) {
            synth->setMotionPoint(moving[lane], point,
                                  0.3f + 0.4f * ((point + 97 * lane) % 512) / 512.0f);
        }
    }
    holdVoices(*synth, 36);
    synth->setSequencerRunning(true);
    renderSecond(state, *synth);
}

}  // namespace

// Shared machines are noisy: each case runs five times and reports mean, median and spread.
BENCHMARK(BM_DefaultPatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_WorstCasePatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SequencerPattern)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_MAIN();
