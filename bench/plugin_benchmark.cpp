// The LV2 plugin's cost against the engine driven directly: the shared object loaded from the
// build folder's bundle and run through its descriptor, as a host does, against the engine's
// render, both with the same 12 held voices in blocks of 256 frames at 48 kHz. The PluginOverEngine
// cases time both alternately in every iteration and report the ratio of their costs. The idle case
// runs the plugin after its notes and echoes have died away.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "plugin/port_table.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

constexpr int kRate = 48000;
constexpr int kVoices = VirtualAnalogSynth::kVoiceCount;
constexpr std::uint32_t kBlock = 256;
constexpr int kIdleTailSeconds = 20;

using Settings = std::vector<std::pair<VaParameter, float>>;

// Both oscillators on the triangle at low notes, full drive, a self-oscillating filter, both LFOs
// moving pitch and shape, and the delay on (the engine benchmark's worst case).
const Settings kWorstCase = {{VaParameter::Osc1Shape, 0.4f},
                             {VaParameter::Osc2Shape, 0.4f},
                             {VaParameter::FilterDrive, 1.0f},
                             {VaParameter::FilterResonance, 1.0f},
                             {VaParameter::Lfo1Amount, 0.9f},
                             {VaParameter::Lfo1Rate, 0.6f},
                             {VaParameter::Lfo1Destination, 1.0f / 6.0f},
                             {VaParameter::Lfo2Amount, 0.2f},
                             {VaParameter::Lfo2Shape, 0.25f},
                             {VaParameter::Lfo2Rate, 0.7f},
                             {VaParameter::Lfo2Destination, 0.5f},
                             {VaParameter::DelayMix, 0.5f},
                             {VaParameter::DelayFeedback, 0.7f},
                             {VaParameter::DelayModulation, 0.6f}};

class Engine {
public:
    Engine(const Settings& settings, int lowestNote)
        : synth(std::make_unique<VirtualAnalogSynth>(kRate)), buffer(2 * kBlock) {
        for (const auto& [parameter, value] : settings)
            synth->setParameterValue(parameter, value);
        for (int i = 0; i < kVoices; ++i)
            synth->noteOn(lowestNote + i, 100);
    }
    // Kept out of line so that an instruction count can tell the two apart.
    __attribute__((noinline)) void renderSecond() {
        for (int done = 0; done < kRate; done += int(kBlock))
            synth->render(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }

private:
    std::unique_ptr<VirtualAnalogSynth> synth;
    std::vector<float> buffer;
};

// The plugin as a host runs it: its own URID map, control ports at their values, an event port
// that holds the twelve note-ons in the first block and nothing after.
class Plugin {
public:
    Plugin(const Settings& settings, int lowestNote) : left(kBlock), right(kBlock) {
        library = dlopen(KELO_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr) return;
        map = {this, [](LV2_URID_Map_Handle self, const char* uri) {
                   auto& ids = static_cast<Plugin*>(self)->ids;
                   return ids.emplace(uri, LV2_URID(ids.size() + 1)).first->second;
               }};
        const LV2_Feature mapFeature = {LV2_URID__map, &map};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        handle = descriptor->instantiate(descriptor, kRate, KELO_LV2_BUNDLE_PATH, features);
        if (handle == nullptr) return;

        for (std::uint32_t i = 0; i < audio::kParameterCount; ++i) {
            const VaParameter parameter = plugin::kParameterPorts[i].parameter;
            controls[i] = audio::kParameterDefaults[audio::parameterIndex(parameter)];
            for (const auto& [set, value] : settings)
                if (set == parameter) controls[i] = value;
            descriptor->connect_port(handle, plugin::kFirstParameterPort + i, &controls[i]);
        }
        descriptor->connect_port(handle, plugin::kSequencerRunPort, &sequencerRun);
        descriptor->connect_port(handle, plugin::kLeftOutPort, left.data());
        descriptor->connect_port(handle, plugin::kRightOutPort, right.data());
        descriptor->connect_port(handle, plugin::kEventsPort, events);
        descriptor->activate(handle);

        // The note-ons, each a 3-byte MIDI event padded to 8 bytes.
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events);
        sequence->atom.type = map.map(map.handle, LV2_ATOM__Sequence);
        sequence->body = {0, 0};
        auto* at = reinterpret_cast<std::uint8_t*>(sequence + 1);
        for (int i = 0; i < kVoices; ++i) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
            event->time.frames = 0;
            event->body = {3, map.map(map.handle, LV2_MIDI__MidiEvent)};
            const std::uint8_t noteOn[3] = {0x90, std::uint8_t(lowestNote + i), 100};
            std::memcpy(event + 1, noteOn, 3);
            at += sizeof(LV2_Atom_Event) + 8;
        }
        sequence->atom.size = std::uint32_t(at - reinterpret_cast<std::uint8_t*>(&sequence->body));
        descriptor->run(handle, kBlock);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    }
    // Holds the notes for half a second, releases them, and runs on until the release and delay
    // tails are long over: an instance in a project that plays nothing at the moment.
    void releaseAndFallSilent(int lowestNote) {
        for (int done = 0; done < kRate / 2; done += int(kBlock))
            descriptor->run(handle, kBlock);
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events);
        auto* at = reinterpret_cast<std::uint8_t*>(sequence + 1);
        for (int i = 0; i < kVoices; ++i) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
            const std::uint8_t noteOff[3] = {0x80, std::uint8_t(lowestNote + i), 0};
            std::memcpy(event + 1, noteOff, 3);
            at += sizeof(LV2_Atom_Event) + 8;
        }
        sequence->atom.size = std::uint32_t(at - reinterpret_cast<std::uint8_t*>(&sequence->body));
        descriptor->run(handle, kBlock);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        for (int done = 0; done < kIdleTailSeconds * kRate; done += int(kBlock))
            descriptor->run(handle, kBlock);
    }
    ~Plugin() {
        if (handle != nullptr) descriptor->cleanup(handle);
        if (library != nullptr) dlclose(library);
    }
    bool ready() const { return handle != nullptr; }
    __attribute__((noinline)) void renderSecond() {
        for (int done = 0; done < kRate; done += int(kBlock))
            descriptor->run(handle, kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }

private:
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{};
    float controls[audio::kParameterCount] = {};
    float sequencerRun = 0.0f;
    std::vector<float> left;
    std::vector<float> right;
    alignas(8) std::uint8_t events[4096] = {};
};

void reportPerVoiceSample(benchmark::State& state) {
    // Seconds per voice-sample, shown with an SI prefix: "42.1n" is 42.1 ns.
    state.counters["per_voice_sample"] = benchmark::Counter(
        static_cast<double>(kVoices) * kRate,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Renderer>
void renderSeconds(benchmark::State& state, const Settings& settings, int lowestNote) {
    Renderer renderer(settings, lowestNote);
    if constexpr (std::is_same_v<Renderer, Plugin>) {
        if (!renderer.ready()) {
            state.SkipWithError("the plugin did not load from " KELO_LV2_BINARY);
            return;
        }
    }
    for (auto _ : state)
        renderer.renderSecond();
    reportPerVoiceSample(state);
}

// This thread's processor time, which other work on a shared machine disturbs less than the clock.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Each iteration renders a second through each, alternately, so that both meet the same load.
// scripts/plugin_cost_ratio.sh counts the instructions of the same two calls.
void pluginOverEngine(benchmark::State& state, const Settings& settings, int lowestNote) {
    Engine engine(settings, lowestNote);
    Plugin plugin(settings, lowestNote);
    if (!plugin.ready()) {
        state.SkipWithError("the plugin did not load from " KELO_LV2_BINARY);
        return;
    }
    double engineSeconds = 0.0;
    double pluginSeconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        engine.renderSecond();
        const double middle = threadSeconds();
        plugin.renderSecond();
        const double end = threadSeconds();
        engineSeconds += middle - start;
        pluginSeconds += end - middle;
    }
    state.counters["plugin_over_engine"] = pluginSeconds / engineSeconds;
}

// An instance whose notes have ended long ago, per frame and as a share of one core.
void BM_PluginIdleInstance(benchmark::State& state) {
    Plugin plugin({}, 48);
    if (!plugin.ready()) {
        state.SkipWithError("the plugin did not load from " KELO_LV2_BINARY);
        return;
    }
    plugin.releaseAndFallSilent(48);
    for (auto _ : state)
        plugin.renderSecond();
    state.counters["per_frame"] = benchmark::Counter(
        kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Seconds of processor time per second of audio, in per cent.
    state.counters["core_percent"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineDefaultPatch(benchmark::State& state) {
    renderSeconds<Engine>(state, {}, 48);
}
void BM_PluginDefaultPatch(benchmark::State& state) {
    renderSeconds<Plugin>(state, {}, 48);
}
void BM_EngineWorstCasePatch(benchmark::State& state) {
    renderSeconds<Engine>(state, kWorstCase, 24);
}
void BM_PluginWorstCasePatch(benchmark::State& state) {
    renderSeconds<Plugin>(state, kWorstCase, 24);
}
void BM_PluginOverEngineDefaultPatch(benchmark::State& state) {
    pluginOverEngine(state, {}, 48);
}
void BM_PluginOverEngineWorstCasePatch(benchmark::State& state) {
    pluginOverEngine(state, kWorstCase, 24);
}

}  // namespace

// Shared machines are noisy: each case runs five times and reports mean, median and spread.
BENCHMARK(BM_EngineDefaultPatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PluginDefaultPatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_EngineWorstCasePatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PluginWorstCasePatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PluginOverEngineDefaultPatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PluginOverEngineWorstCasePatch)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PluginIdleInstance)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_MAIN();
