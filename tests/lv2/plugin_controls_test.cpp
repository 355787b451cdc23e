// The control ports and MIDI controllers against the sequencer: a port the host moves acts as a
// turned knob and holds its parameter while it keeps moving; once it has stood still for 120 ms
// the sequencer's locks and motion play again, and a port that never moves never overrides them.
#include <cmath>

#include "tests/lv2/plugin_fixture.h"

namespace {

using audio::VaParameter;
using lv2test::PluginInstance;
using lv2test::savedParameter;
using lv2test::world;

constexpr double kRate = 48000.0;
constexpr int kStep = 6000;  // frames of a step at 120 BPM

// Cutoff locks of 0.2 on step 1 and 0.6 on step 9 of a 16-step pattern, and a recorded delay
// mix motion lane, running from the first frame.
void startLockedPattern(PluginInstance& plugin) {
    auto synth = probe::makeSynth();
    synth->setSequenceStepParameter(0, VaParameter::FilterCutoff, 0.2f);
    synth->setSequenceStepParameter(8, VaParameter::FilterCutoff, 0.6f);
    float lane[audio::VirtualAnalogSynth::kMotionLaneLength];
    for (int i = 0; i < audio::VirtualAnalogSynth::kMotionLaneLength; ++i)
        lane[i] = float(i % 512) / 512.0f;
    synth->setMotionLane(VaParameter::DelayMix, lane);
    ASSERT_EQ(plugin.restoreText(lv2test::patchText(*synth, "LOCKS")), LV2_STATE_SUCCESS);
    plugin.setControl("sequencer_run", 1.0f);
}

// Where the cutoff glide stands after the given frames: from 0.2 at step 1 to 0.6 at step 9.
float glideAt(long frames) {
    return 0.2f + 0.4f * float(frames) / float(8 * kStep);
}

// The cutoff as it plays, as the plugin reports it to the host.
float cutoffOf(const PluginInstance& plugin) {
    return plugin.reported("cutoff");
}

TEST(PluginControls, PortsThatStandStillNeverOverrideLocksOrMotion) {
    PluginInstance plugin(world(), kRate);
    startLockedPattern(plugin);
    for (int block = 0; block < 4 * kStep / 250; ++block) {
        plugin.run(250);
        const long frames = long(plugin.framesPlayed());
        ASSERT_NEAR(cutoffOf(plugin), glideAt(frames - 1), 1e-4) << frames;
        const float mix = plugin.reported("delay_mix");
        ASSERT_NEAR(mix, float((frames - 1) * 32 / kStep % 512) / 512.0f, 2.0f / 512.0f);
    }
    EXPECT_EQ(plugin.control("cutoff"), 0.62f);  // the port stood at its default all along
    // What the locks and motion played is not the performance's own setting.
    EXPECT_EQ(savedParameter(plugin.savedText(), VaParameter::FilterCutoff), 0.62f);
}

TEST(PluginControls, AMovingPortHoldsItsParameterUntilItStandsStill) {
    PluginInstance plugin(world(), kRate);
    startLockedPattern(plugin);
    plugin.play(3 * kStep);
    float turned = 0.9f;
    for (int block = 0; block < 40; ++block) {  // 213 ms of turning, a new value every block
        turned -= 0.005f;
        plugin.setControl("cutoff", turned);
        plugin.run(256);
        ASSERT_EQ(cutoffOf(plugin), turned) << block;
    }
    plugin.play(long(0.1 * kRate));  // standing still, but not yet for 120 ms
    EXPECT_EQ(cutoffOf(plugin), turned);
    plugin.play(long(0.05 * kRate));
    EXPECT_NEAR(cutoffOf(plugin), glideAt(long(plugin.framesPlayed()) - 1), 1e-4);
    // Standing still at a value the glide moved away from does not bring the value back.
    plugin.play(kStep);
    EXPECT_NEAR(cutoffOf(plugin), glideAt(long(plugin.framesPlayed()) - 1), 1e-4);
}

// The sequencer starting in the middle of a turn does not take the parameter from the port.
TEST(PluginControls, ATurnGoesOnHoldingWhenTheSequencerStarts) {
    PluginInstance plugin(world(), kRate);
    startLockedPattern(plugin);
    plugin.setControl("sequencer_run", 0.0f);
    plugin.run(64);
    for (int block = 0; block < 20; ++block) {
        const float turned = 0.9f - 0.01f * float(block);
        plugin.setControl("cutoff", turned);
        if (block == 10) plugin.setControl("sequencer_run", 1.0f);
        plugin.run(256);
        ASSERT_EQ(cutoffOf(plugin), turned) << block;
    }
    plugin.play(long(0.2 * kRate));
    EXPECT_NEAR(cutoffOf(plugin), glideAt(long(plugin.framesPlayed()) - 1 - (64 + 10 * 256)), 1e-4);
}

TEST(PluginControls, ControllerMessagesHoldTheirParameterLikeAPort) {
    for (const std::uint8_t controller : {1, 74}) {
        SCOPED_TRACE(int(controller));
        PluginInstance plugin(world(), kRate);
        startLockedPattern(plugin);
        const std::uint64_t start = 3 * kStep;
        for (int i = 0; i < 20; ++i)  // every 10 ms for 200 ms
            plugin.midi(start + std::uint64_t(i) * 480, {0xB0, controller, std::uint8_t(100 - i)});
        plugin.play(start + 19 * 480 + 1);
        EXPECT_EQ(cutoffOf(plugin), 81.0f / 127.0f);
        plugin.play(long(0.1 * kRate));
        EXPECT_EQ(cutoffOf(plugin), 81.0f / 127.0f);
        plugin.play(long(0.05 * kRate));
        EXPECT_NEAR(cutoffOf(plugin), glideAt(long(plugin.framesPlayed()) - 1), 1e-4);
        // The controller set the performance's cutoff; the locks play over it.
        EXPECT_EQ(savedParameter(plugin.savedText(), VaParameter::FilterCutoff), 81.0f / 127.0f);
    }
    // Controller 11 moves the master level; others move nothing.
    PluginInstance level(world(), kRate);
    level.midi(0, {0xB0, 11, 127});
    level.midi(1, {0xB0, 7, 0});
    level.midi(2, {0xB0, 71, 0});
    level.run(64);
    const std::string text = level.savedText();
    EXPECT_EQ(savedParameter(text, VaParameter::MasterLevel), 1.0f);
    EXPECT_EQ(savedParameter(text, VaParameter::FilterResonance), 0.18f);
}

TEST(PluginControls, AMovedPortSetsItsParameterAsAKnobDoes) {
    PluginInstance plugin(world(), kRate);
    lv2test::setCleanSine(plugin);
    plugin.setControl("osc1_shape", 0.0f);  // a saw, full of harmonics
    plugin.noteOn(0, 45);
    plugin.play(9600);
    plugin.setControl("cutoff", 0.05f);
    plugin.setControl("osc2_shape", 0.33f);  // between positions: the engine snaps to 0.4
    plugin.play(19200);
    const std::string text = plugin.savedText();
    EXPECT_EQ(savedParameter(text, VaParameter::FilterCutoff), 0.05f);
    EXPECT_EQ(savedParameter(text, VaParameter::Osc2Shape), 0.4f);
    const auto bright = lv2test::segment(plugin.left, 4800, 4800);
    const auto dark = lv2test::segment(plugin.left, 24000, 4800);
    EXPECT_LT(probe::rms(dark), 0.5 * probe::rms(bright));

    // A value that is no number moves nothing.
    plugin.setControl("cutoff", std::nanf(""));
    plugin.setControl("master_level", INFINITY);
    plugin.run(64);
    EXPECT_EQ(savedParameter(plugin.savedText(), VaParameter::FilterCutoff), 0.05f);
    EXPECT_EQ(savedParameter(plugin.savedText(), VaParameter::MasterLevel), 0.5f);
}

// A host that sets ports before the first block plays them; after a restore, the ports the host
// sets with the state are where the knobs stand and leave the restored values alone.
TEST(PluginControls, PortsSetBeforePlayingCountButThoseRestoredWithAStateDoNot) {
    PluginInstance fresh(world(), kRate);
    fresh.setControl("cutoff", 0.3f);
    fresh.run(16);
    EXPECT_EQ(cutoffOf(fresh), 0.3f);

    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::FilterCutoff, 0.8f);
    ASSERT_EQ(fresh.restoreText(lv2test::patchText(*synth, "RESTORED")), LV2_STATE_SUCCESS);
    fresh.setControl("cutoff", 0.25f);  // the host's saved port value, set after the restore
    fresh.run(16);
    EXPECT_EQ(cutoffOf(fresh), 0.8f);
    fresh.setControl("cutoff", 0.35f);
    fresh.run(16);
    EXPECT_EQ(cutoffOf(fresh), 0.35f);
}

}  // namespace
