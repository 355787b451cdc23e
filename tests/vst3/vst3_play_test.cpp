// The VST3 plugin loaded by a host: its module's exports, its one class and buses, the component
// that is its own controller, notes at their pitch at every rate a host runs, and the same sound,
// sample for sample, as the CLAP plugin for the same performance, notes and parameter moves, in
// blocks of any size, without allocating.
#include <cmath>
#include <cstring>

#include "tests/vst3/vst3_fixture.h"

namespace {

using vst3test::Instance;
using vst3test::library;
using vst3test::pitchOf;
using vst3test::rmsOf;

std::string text(const char* field) {
    return field;
}

TEST(Vst3Plugin, TheFactoryDescribesOneInstrumentClass) {
    EXPECT_NE(library().symbol("ModuleExit"), nullptr);
    const v3_plugin_factory_cpp& factory = library().table();
    v3_plugin_factory** self = library().factory();
    v3_factory_info about;
    ASSERT_EQ(factory.v1.get_factory_info(self, &about), V3_OK);
    EXPECT_EQ(text(about.vendor), "Kelo");
    ASSERT_EQ(factory.v1.num_classes(self), 1);

    v3_tuid id;
    vst3test::classId(id);
    v3_class_info_2 info;
    ASSERT_EQ(factory.v2.get_class_info_2(self, 0, &info), V3_OK);
    EXPECT_TRUE(v3_tuid_match(info.class_id, id));
    EXPECT_EQ(text(info.category), "Audio Module Class");
    EXPECT_EQ(text(info.sub_categories), "Instrument|Synth");
    EXPECT_EQ(text(info.name), "Kelo VA");
    EXPECT_EQ(text(info.vendor), "Kelo");
    EXPECT_EQ(text(info.version), KELO_VERSION);
    EXPECT_NE(factory.v2.get_class_info_2(self, 1, &info), V3_OK);
    v3_class_info_3 wide;
    ASSERT_EQ(factory.v3.get_class_info_utf16(self, 0, &wide), V3_OK);
    EXPECT_EQ(wide.name[0], 'K');
    EXPECT_EQ(wide.name[7], 0);

    // The factory answers as every version of itself; it makes nothing of another class.
    void* asked = nullptr;
    EXPECT_EQ(factory.query_interface(self, v3_plugin_factory_3_iid, &asked), V3_OK);
    EXPECT_EQ(asked, self);
    id[0] ^= 1;
    EXPECT_NE(factory.v1.create_instance(self, id, v3_component_iid, &asked), V3_OK);
    EXPECT_EQ(asked, nullptr);
}

// A single component: the component answers for the processor and the controller itself, names
// no controller class to make, and every interface reaches the same object.
TEST(Vst3Plugin, TheComponentIsItsOwnController) {
    Instance plugin(48000.0);
    v3_tuid controllerClass;
    EXPECT_NE(
        plugin.componentTable().comp.get_controller_class_id(plugin.component(), controllerClass),
        V3_OK);
    void* asked = nullptr;
    ASSERT_EQ(
        plugin.controllerTable().query_interface(plugin.controller(), v3_component_iid, &asked),
        V3_OK);
    EXPECT_EQ(asked, plugin.component());
    plugin.componentTable().unref(asked);
    const v3_tuid unknown = {1, 2, 3};
    EXPECT_EQ(plugin.componentTable().query_interface(plugin.component(), unknown, &asked),
              V3_NO_INTERFACE);
    EXPECT_EQ(asked, nullptr);
    // Initialising the controller after the component is harmless.
    EXPECT_EQ(plugin.controllerTable().base.initialize(plugin.controller(), nullptr), V3_OK);
}

TEST(Vst3Plugin, ItHasOneStereoOutputAndOneEventInputAndTakesOnly32BitSamples) {
    Instance plugin(48000.0);
    const v3_component& comp = plugin.componentTable().comp;
    v3_component** self = plugin.component();
    EXPECT_EQ(comp.get_bus_count(self, V3_AUDIO, V3_INPUT), 0);
    EXPECT_EQ(comp.get_bus_count(self, V3_AUDIO, V3_OUTPUT), 1);
    EXPECT_EQ(comp.get_bus_count(self, V3_EVENT, V3_INPUT), 1);
    EXPECT_EQ(comp.get_bus_count(self, V3_EVENT, V3_OUTPUT), 0);
    v3_bus_info bus;
    ASSERT_EQ(comp.get_bus_info(self, V3_AUDIO, V3_OUTPUT, 0, &bus), V3_OK);
    EXPECT_EQ(bus.channel_count, 2);
    EXPECT_EQ(bus.bus_type, V3_MAIN);
    EXPECT_NE(comp.get_bus_info(self, V3_AUDIO, V3_OUTPUT, 1, &bus), V3_OK);
    EXPECT_NE(comp.get_bus_info(self, V3_AUDIO, V3_INPUT, 0, &bus), V3_OK);
    EXPECT_NE(comp.get_bus_info(self, V3_AUDIO, V3_OUTPUT, -1, &bus), V3_OK);

    const v3_audio_processor& proc = plugin.processorTable().proc;
    v3_audio_processor** processor = plugin.processor();
    EXPECT_EQ(proc.can_process_sample_size(processor, V3_SAMPLE_32), V3_OK);
    EXPECT_NE(proc.can_process_sample_size(processor, V3_SAMPLE_64), V3_OK);
    v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R;
    v3_speaker_arrangement mono = V3_SPEAKER_C;
    EXPECT_EQ(proc.set_bus_arrangements(processor, nullptr, 0, &stereo, 1), V3_OK);
    EXPECT_NE(proc.set_bus_arrangements(processor, nullptr, 0, &mono, 1), V3_OK);
    EXPECT_NE(proc.set_bus_arrangements(processor, &stereo, 1, &stereo, 1), V3_OK);
    v3_speaker_arrangement arrangement = 0;
    ASSERT_EQ(proc.get_bus_arrangement(processor, V3_OUTPUT, 0, &arrangement), V3_OK);
    EXPECT_EQ(arrangement, stereo);
    v3_process_setup doubles = {V3_REALTIME, V3_SAMPLE_64, 512, 48000.0};
    EXPECT_NE(proc.setup_processing(processor, &doubles), V3_OK);
}

TEST(Vst3Plugin, NotesPlayAtTheirPitchAtEveryRateAHostRuns) {
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        Instance plugin(rate);
        vst3test::setCleanSine(plugin);
        const auto frames = [rate](double seconds) { return std::size_t(seconds * rate); };
        plugin.noteOn(101, 69);
        plugin.noteOff(frames(1.0), 69);
        plugin.play(frames(1.2), 333);
        for (std::size_t i = 0; i < 101; ++i)
            ASSERT_EQ(plugin.left[i], 0.0f) << i;
        EXPECT_GT(std::fabs(plugin.left[102]) + std::fabs(plugin.left[103]), 0.0f);
        EXPECT_GT(rmsOf(plugin.left, frames(0.1), frames(0.3)), 0.05);
        EXPECT_NEAR(pitchOf(plugin.left, frames(0.1), frames(0.3), rate), 440.0, 0.2);
        EXPECT_NEAR(pitchOf(plugin.right, frames(0.1), frames(0.3), rate), 440.0, 0.2);
        EXPECT_LT(rmsOf(plugin.left, frames(1.05), frames(0.1)), 1e-4);  // released
    }
}

constexpr std::size_t kScriptFrames = 30000;

// Notes, velocities and knobs turned at odd frames, with the pattern running.
template <typename Plugin>
void scriptEvents(Plugin& plugin, double softVelocity) {
    plugin.set(0, "Sequencer Run", 1.0);
    plugin.noteOn(1001, 69);
    plugin.set(5003, "Filter Cutoff", 0.4);
    plugin.set(9007, "Osc 1 Shape", 1.0);  // the pulse
    plugin.noteOff(20000, 69);
    plugin.noteOn(20001, 72, softVelocity);
    plugin.set(22222, "Filter Resonance", 0.7);
    plugin.set(22223, "Filter Resonance", 0.7);  // standing still
    plugin.noteOff(27000, 72);
}

TEST(Vst3Plugin, PlaysSampleForSampleAsTheClapPlugin) {
    claptest::Instance clap(48000.0);
    ASSERT_TRUE(clap.loadState(vst3test::scriptedPerformance()));
    scriptEvents(clap, 0.25);
    clap.play(kScriptFrames, 256);
    ASSERT_GT(probe::rms(clap.left), 0.01);

    for (const std::int32_t block : {256, 1, 97, 4096}) {
        SCOPED_TRACE(block);
        Instance plugin(48000.0);
        ASSERT_EQ(plugin.loadState(vst3test::scriptedPerformance()), V3_OK);
        scriptEvents(plugin, 0.25f);
        plugin.run(0);
        std::uint64_t left = kScriptFrames;
        while (left > 0) {
            const auto count = std::int32_t(std::min<std::uint64_t>(left, std::uint64_t(block)));
            ASSERT_EQ(plugin.run(count), V3_OK);
            plugin.run(0);  // a host may send parameters with no frames
            left -= std::uint64_t(count);
        }
        ASSERT_EQ(plugin.left.size(), clap.left.size());
        for (std::size_t i = 0; i < kScriptFrames; ++i) {
            ASSERT_EQ(plugin.left[i], clap.left[i]) << "frame " << i;
            ASSERT_EQ(plugin.right[i], clap.right[i]) << "frame " << i;
        }
        EXPECT_EQ(plugin.allocationsInProcess(), 0u);
    }
}

// Points of several parameters and notes in one block take their places in time order, the
// point first where a note shares its frame.
TEST(Vst3Plugin, PointsAndNotesOfOneBlockLandOnTheirFrames) {
    claptest::Instance clap(48000.0);
    claptest::setCleanSine(clap);
    Instance plugin(48000.0);
    vst3test::setCleanSine(plugin);
    clap.set(100, "Master Level", 0.2);
    clap.set(400, "Osc 1 Shape", 5.0);
    clap.noteOn(400, 64);
    clap.set(2000, "Master Level", 0.4);
    clap.set(3000, "Osc 1 Shape", 1.0);
    // In the VST3 block the points come queued by parameter, not in time order across them.
    plugin.set(100, "Master Level", 0.2);
    plugin.set(2000, "Master Level", 0.4);
    plugin.noteOn(400, 64);
    plugin.set(400, "Osc 1 Shape", 5.0);
    plugin.set(3000, "Osc 1 Shape", 1.0);
    clap.play(8192, 8192);
    plugin.play(8192, 8192);
    ASSERT_GT(probe::rms(plugin.left), 0.01);
    for (std::size_t i = 0; i < 8192; ++i)
        ASSERT_EQ(plugin.left[i], clap.left[i]) << "frame " << i;
}

}  // namespace
