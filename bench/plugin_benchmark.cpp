// The plugin's cost in each of its formats against the engine driven directly, each as a host
// runs it: the LV2 shared object loaded from the build folder's bundle and run through its
// descriptor, and the built kelo-va.clap and kelo-va.vst3 loaded by the tests' own CLAP and VST3
// hosts, which send the notes and parameters as their formats' events. All play the same 12 held
// voices in blocks of 256 frames at 48 kHz. The OverEngine cases time a plugin and the engine
// alternately in every iteration and report the ratio of their costs; their Idle sound is an
// instance after its notes and echoes have died away.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "clap/clap_parameter_ids.h"
#include "lv2/port_numbers.h"
#include "plugin/parameter_list.h"
#include "tests/clap/clap_host.h"
#include "tests/vst3/vst3_host.h"
#include "vst3/vst3_parameter_ids.h"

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

// What is played: settings over the default sound and the lowest of twelve held notes; an idle
// sound plays them for half a second, releases them and runs on until the release and delay tails
// are long over (an instance in a project that plays nothing at the moment).
struct Sound {
    const Settings* settings;
    int lowestNote;
    bool idle;
};

const Settings kNoSettings = {};
const Sound kDefaultSound = {&kNoSettings, 48, false};
const Sound kWorstCaseSound = {&kWorstCase, 24, false};
const Sound kIdleSound = {&kNoSettings, 48, true};

class Engine {
public:
    Engine(const Settings& settings, int lowestNote)
        : synth(std::make_unique<VirtualAnalogSynth>(kRate)), buffer(2 * kBlock) {
        for (const auto& [parameter, value] : settings)
            synth->setParameterValue(parameter, value);
        for (int i = 0; i < kVoices; ++i)
            synth->noteOn(lowestNote + i, 100);
    }
    bool ready() const { return true; }
    void releaseAndFallSilent(int lowestNote) {
        for (int done = 0; done < kRate / 2; done += int(kBlock))
            synth->render(buffer.data(), kBlock);
        for (int i = 0; i < kVoices; ++i)
            synth->noteOff(lowestNote + i);
        for (int done = 0; done < kIdleTailSeconds * kRate; done += int(kBlock))
            synth->render(buffer.data(), kBlock);
    }
    // Kept out of line so that an instruction count can tell the renderers apart.
    __attribute__((noinline)) void renderSecond() {
        for (int done = 0; done < kRate; done += int(kBlock))
            synth->render(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }

private:
    std::unique_ptr<VirtualAnalogSynth> synth;
    std::vector<float> buffer;
};

// The LV2 plugin as a host runs it: its own URID map, control ports at their values, an event
// port that holds the twelve note-ons in the first block and nothing after.
class Lv2Plugin {
public:
    Lv2Plugin(const Settings& settings, int lowestNote) : left(kBlock), right(kBlock) {
        library = dlopen(KELO_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr) return;
        map = {this, [](LV2_URID_Map_Handle self, const char* uri) {
                   auto& ids = static_cast<Lv2Plugin*>(self)->ids;
                   return ids.emplace(uri, LV2_URID(ids.size() + 1)).first->second;
               }};
        const LV2_Feature mapFeature = {LV2_URID__map, &map};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        handle = descriptor->instantiate(descriptor, kRate, KELO_LV2_BUNDLE_PATH, features);
        if (handle == nullptr) return;

        for (std::uint32_t i = 0; i < audio::kParameterCount; ++i) {
            const VaParameter parameter = plugin::kSoundParameters[i].parameter;
            controls[i] = audio::kParameterDefaults[audio::parameterIndex(parameter)];
            for (const auto& [set, value] : settings)
                if (set == parameter) controls[i] = value;
            descriptor->connect_port(handle, lv2::portOf(parameter), &controls[i]);
        }
        descriptor->connect_port(handle, lv2::kSequencerRunPort, &sequencerRun);
        descriptor->connect_port(handle, lv2::kLeftOutPort, left.data());
        descriptor->connect_port(handle, lv2::kRightOutPort, right.data());
        descriptor->connect_port(handle, lv2::kEventsPort, events);
        descriptor->activate(handle);
        runWithNotes(0x90, lowestNote, 100);
    }
    void releaseAndFallSilent(int lowestNote) {
        for (int done = 0; done < kRate / 2; done += int(kBlock))
            descriptor->run(handle, kBlock);
        runWithNotes(0x80, lowestNote, 0);
        for (int done = 0; done < kIdleTailSeconds * kRate; done += int(kBlock))
            descriptor->run(handle, kBlock);
    }
    ~Lv2Plugin() {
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
    // One block whose event port holds a message of this status for each of the twelve keys,
    // each a 3-byte MIDI event padded to 8 bytes; the port is empty again after it.
    void runWithNotes(std::uint8_t status, int lowestNote, std::uint8_t velocity) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events);
        sequence->atom.type = map.map(map.handle, LV2_ATOM__Sequence);
        sequence->body = {0, 0};
        auto* at = reinterpret_cast<std::uint8_t*>(sequence + 1);
        for (int i = 0; i < kVoices; ++i) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
            event->time.frames = 0;
            event->body = {3, map.map(map.handle, LV2_MIDI__MidiEvent)};
            const std::uint8_t message[3] = {status, std::uint8_t(lowestNote + i), velocity};
            std::memcpy(event + 1, message, 3);
            at += sizeof(LV2_Atom_Event) + 8;
        }
        sequence->atom.size = std::uint32_t(at - reinterpret_cast<std::uint8_t*>(&sequence->body));
        descriptor->run(handle, kBlock);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    }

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

// The id the CLAP or the VST3 plugin lists an engine parameter under.
template <typename Instance>
std::uint32_t listedId(VaParameter parameter) {
    if constexpr (std::is_same_v<Instance, claptest::Instance>) return clap::idOf(parameter);
    return vst3::idOf(parameter);
}

// The value the CLAP plugin lists for an engine's value (a selector's position); a VST3 host's
// normalised value is the engine's own.
template <typename Instance>
double hostValue(VaParameter parameter, float value) {
    if constexpr (!std::is_same_v<Instance, claptest::Instance>) return value;
    return plugin::listedValue(parameter, value);
}

// The CLAP or the VST3 plugin in the tests' host of its format (tests/clap/clap_host.h,
// tests/vst3/vst3_host.h), which loads the built plugin with dlopen: the settings go as parameter
// events (as each format's values, hostValue) and the note-ons as note events, all at the first
// block's first frame. Each block's output is dropped once played.
template <typename Instance>
class HostedPlugin {
public:
    HostedPlugin(const Settings& settings, int lowestNote) {
        try {
            instance = std::make_unique<Instance>(kRate);
        } catch (const std::exception&) {
            return;  // not ready
        }
        for (const auto& [parameter, value] : settings)
            instance->parameter(0, listedId<Instance>(parameter),
                                hostValue<Instance>(parameter, value));
        for (int i = 0; i < kVoices; ++i)
            instance->noteOn(0, lowestNote + i);
        runBlock();
    }
    bool ready() const { return instance != nullptr; }
    void releaseAndFallSilent(int lowestNote) {
        for (int done = 0; done < kRate / 2; done += int(kBlock))
            runBlock();
        // Frame 0 is long played: the host sends them at the next block's first frame.
        for (int i = 0; i < kVoices; ++i)
            instance->noteOff(0, lowestNote + i);
        for (int done = 0; done < kIdleTailSeconds * kRate; done += int(kBlock))
            runBlock();
    }
    __attribute__((noinline)) void renderSecond() {
        for (int done = 0; done < kRate; done += int(kBlock))
            runBlock();
    }

private:
    void runBlock() {
        instance->run(kBlock);
        benchmark::DoNotOptimize(instance->left.data());
        instance->left.clear();  // keeps its room, so the next block allocates nothing
        instance->right.clear();
    }

    std::unique_ptr<Instance> instance;
};

using ClapPlugin = HostedPlugin<claptest::Instance>;
using Vst3Plugin = HostedPlugin<vst3test::Instance>;

template <typename Renderer>
std::unique_ptr<Renderer> prepare(const Sound& sound) {
    auto renderer = std::make_unique<Renderer>(*sound.settings, sound.lowestNote);
    if (renderer->ready() && sound.idle) renderer->releaseAndFallSilent(sound.lowestNote);
    return renderer;
}

void reportCost(benchmark::State& state, const Sound& sound) {
    if (sound.idle) {
        // Seconds per frame, and seconds of processor time per second of audio in per cent.
        state.counters["per_frame"] = benchmark::Counter(
            kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["core_percent"] = benchmark::Counter(
            0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        return;
    }
    // Seconds per voice-sample, shown with an SI prefix: "42.1n" is 42.1 ns.
    state.counters["per_voice_sample"] = benchmark::Counter(
        static_cast<double>(kVoices) * kRate,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Renderer>
void BM_Seconds(benchmark::State& state, const Sound& sound) {
    auto renderer = prepare<Renderer>(sound);
    if (!renderer->ready()) {
        state.SkipWithError("the plugin did not load from the build folder");
        return;
    }
    for (auto _ : state)
        renderer->renderSecond();
    reportCost(state, sound);
}

// This thread's processor time, which other work on a shared machine disturbs less than the clock.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Each iteration renders a second through each, alternately, so that both meet the same load.
// scripts/plugin_cost_ratio.sh counts the instructions of the same two calls.
template <typename Plugin>
void BM_OverEngine(benchmark::State& state, const Sound& sound) {
    auto engine = prepare<Engine>(sound);
    auto plugin = prepare<Plugin>(sound);
    if (!plugin->ready()) {
        state.SkipWithError("the plugin did not load from the build folder");
        return;
    }
    double engineSeconds = 0.0;
    double pluginSeconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        engine->renderSecond();
        const double middle = threadSeconds();
        plugin->renderSecond();
        const double end = threadSeconds();
        engineSeconds += middle - start;
        pluginSeconds += end - middle;
    }
    state.counters["plugin_over_engine"] = pluginSeconds / engineSeconds;
}

using Case = void (*)(benchmark::State&, const Sound&);
const std::pair<const char*, Case> kCases[] = {
    {"BM_Engine", BM_Seconds<Engine>},
    {"BM_Lv2", BM_Seconds<Lv2Plugin>},
    {"BM_Clap", BM_Seconds<ClapPlugin>},
    {"BM_Vst3", BM_Seconds<Vst3Plugin>},
    {"BM_Lv2OverEngine", BM_OverEngine<Lv2Plugin>},
    {"BM_ClapOverEngine", BM_OverEngine<ClapPlugin>},
    {"BM_Vst3OverEngine", BM_OverEngine<Vst3Plugin>},
};
const std::pair<const char*, Sound> kSounds[] = {
    {"DefaultPatch", kDefaultSound},
    {"WorstCasePatch", kWorstCaseSound},
    {"Idle", kIdleSound},
};

}  // namespace

int main(int argc, char** argv) {
    // Each case on each sound, e.g. BM_ClapOverEngine/WorstCasePatch.
    for (const auto& [caseName, function] : kCases) {
        for (const auto& [soundName, sound] : kSounds) {
            const std::string name = std::string(caseName) + "/" + soundName;
            benchmark::RegisterBenchmark(name.c_str(), function, sound)
                ->Unit(sound.idle ? benchmark::kMicrosecond : benchmark::kMillisecond);
        }
    }
    // Shared machines are noisy: each case runs five times and reports mean, median and spread,
    // unless the command line asks otherwise (an instruction count needs one run).
    char fiveRuns[] = "--benchmark_repetitions=5";
    std::vector<char*> arguments(argv, argv + argc + 1);  // with the closing null
    arguments.insert(arguments.begin() + 1, fiveRuns);
    argc += 1;
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
