// Engine cost per voice-sample: 12 held voices rendering one second at 48 kHz per iteration, for
// the default sound, a worst-case patch, the heaviest sound, the default sound under a busy
// sequencer pattern and the same sound held still; the default sound with one and with four voices
// per frame, in calls of 16 and of 256 frames; and the cost of an idle instance per frame and as a
// share of one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_patches.h"

namespace {

void renderSecond(benchmark::State& state, void (*patch)(bench::VirtualAnalogSynth&)) {
    auto synth = std::make_unique<bench::VirtualAnalogSynth>(bench::kRate);
    patch(*synth);
    std::vector<float> buffer(2 * bench::kBlock);
    for (auto _ : state) {
        for (int done = 0; done < bench::kRate; done += bench::kBlock)
            synth->render(buffer.data(), bench::kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Seconds per voice-sample, shown with an SI prefix: "42.1n" is 42.1 ns.
    state.counters["per_voice_sample"] = benchmark::Counter(
        static_cast<double>(bench::kVoices) * bench::kRate,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// An instance with nothing playing: per frame, and the share of one core it takes in real time.
void BM_IdleInstance(benchmark::State& state) {
    auto synth = std::make_unique<bench::VirtualAnalogSynth>(bench::kRate);
    bench::idleInstance(*synth);
    std::vector<float> buffer(2 * bench::kBlock);
    for (auto _ : state) {
        for (int done = 0; done < bench::kRate; done += bench::kBlock)
            synth->render(buffer.data(), bench::kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["per_frame"] = benchmark::Counter(
        bench::kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Seconds of processor time per second of audio, in per cent.
    state.counters["core_percent"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A few voices of the default sound, per frame, in calls of state.range(0) frames.
void renderFewVoices(benchmark::State& state, void (*patch)(bench::VirtualAnalogSynth&)) {
    auto synth = std::make_unique<bench::VirtualAnalogSynth>(bench::kRate);
    patch(*synth);
    const auto block = static_cast<int>(state.range(0));
    std::vector<float> buffer(2 * static_cast<std::size_t>(block));
    for (auto _ : state) {
        for (int done = 0; done < bench::kRate; done += block)
            synth->render(buffer.data(), static_cast<std::uint64_t>(block));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["per_frame"] = benchmark::Counter(
        bench::kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OneVoice(benchmark::State& state) {
    renderFewVoices(state, bench::oneVoice);
}
void BM_FourVoices(benchmark::State& state) {
    renderFewVoices(state, bench::fourVoices);
}

void BM_DefaultPatch(benchmark::State& state) {
    renderSecond(state, bench::defaultPatch);
}
void BM_WorstCasePatch(benchmark::State& state) {
    renderSecond(state, bench::worstCasePatch);
}
void BM_HeaviestPatch(benchmark::State& state) {
    renderSecond(state, bench::heaviestPatch);
}
void BM_SequencerPattern(benchmark::State& state) {
    renderSecond(state, bench::sequencerPattern);
}
void BM_SequencerPatternHeld(benchmark::State& state) {
    renderSecond(state, bench::sequencerPatternHeld);
}

}  // namespace

// Shared machines are noisy: each case runs five times and reports mean, median and spread.
BENCHMARK(BM_DefaultPatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_WorstCasePatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_HeaviestPatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OneVoice)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FourVoices)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SequencerPattern)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SequencerPatternHeld)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_IdleInstance)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_MAIN();
