// Activation against a host's audio thread that is still processing: a host must deactivate before
// it activates again and never activate while it processes, but one that breaks the rule still
// finds every block playing on an engine that exists.
#include "tests/audio_thread.h"
#include "tests/clap/clap_fixture.h"

namespace {

using claptest::Instance;
using claptest::pitchOf;
using AudioThread = probe::AudioThread<Instance>;

TEST(ClapActivation, ActivatingWhileAudioIsProcessedNeverPullsTheEngineFromUnderABlock) {
    Instance plugin(44100.0);
    claptest::setCleanSine(plugin);
    plugin.noteOn(0, 69);
    const clap_plugin_t* clap = plugin.plugin();
    const auto activate = [clap](double rate) {
        return clap->activate(clap, rate, 1, Instance::kMaxBlock);
    };
    AudioThread audio(plugin);
    // Activated again while active: refused, whatever the rate.
    int accepted = 0;
    for (int i = 0; i < 100; ++i) {
        audio.awaitBlock();
        if (activate(i % 2 == 0 ? 96000.0 : 48000.0)) ++accepted;
    }
    EXPECT_EQ(accepted, 0);
    // Deactivated and activated at another rate while the blocks go on: the engine is made anew
    // between two blocks.
    for (int i = 0; i < 20; ++i) {
        audio.awaitBlock();
        clap->deactivate(clap);
        EXPECT_TRUE(activate(i % 2 == 0 ? 48000.0 : 96000.0));
    }
    audio.stop();
    // The last activation's rate plays.
    const std::size_t start = plugin.left.size();
    plugin.noteOn(start, 69);
    plugin.play(38400);
    EXPECT_NEAR(pitchOf(plugin.left, start + 9600, 28800, 96000.0), 440.0, 0.2);
}

}  // namespace
