// Setup and activation against a host's audio thread that is still processing: a host must set up
// and activate only while the component is inactive and never while it processes, but one that
// breaks the rule still finds every block playing on an engine that exists.
#include "tests/audio_thread.h"
#include "tests/vst3/vst3_fixture.h"

namespace {

using vst3test::Instance;
using vst3test::pitchOf;
using AudioThread = probe::AudioThread<Instance>;

TEST(Vst3Activation, SetupAndActivationWhileAudioIsProcessedNeverPullTheEngineFromUnderABlock) {
    Instance plugin(44100.0);
    vst3test::setCleanSine(plugin);
    plugin.noteOn(0, 69);
    const auto setup = [&plugin](double rate) {
        v3_process_setup at = {V3_REALTIME, V3_SAMPLE_32, Instance::kMaxBlock, rate};
        return plugin.processorTable().proc.setup_processing(plugin.processor(), &at);
    };
    const auto setActive = [&plugin](bool on) {
        return plugin.componentTable().comp.set_active(plugin.component(), on ? 1 : 0);
    };
    AudioThread audio(plugin);
    // Set up and activated again while active: the setup is refused, the activation changes
    // nothing.
    int accepted = 0;
    for (int i = 0; i < 100; ++i) {
        audio.awaitBlock();
        if (setup(i % 2 == 0 ? 96000.0 : 48000.0) == V3_OK) ++accepted;
        EXPECT_EQ(setActive(true), V3_OK);
    }
    EXPECT_EQ(accepted, 0);
    // Deactivated, set up at another rate and activated while the blocks go on: the engine is
    // made anew between two blocks.
    for (int i = 0; i < 20; ++i) {
        audio.awaitBlock();
        EXPECT_EQ(setActive(false), V3_OK);
        EXPECT_EQ(setup(i % 2 == 0 ? 48000.0 : 96000.0), V3_OK);
        EXPECT_EQ(setActive(true), V3_OK);
    }
    audio.stop();
    // The last setup's rate plays.
    const std::size_t start = plugin.left.size();
    plugin.noteOn(start, 69);
    plugin.play(38400);
    EXPECT_NEAR(pitchOf(plugin.left, start + 9600, 28800, 96000.0), 440.0, 0.2);
}

}  // namespace
