// Playing the plugin through a host: MIDI notes at their pitch at every sample rate a host runs,
// pitch bend, pressure and the stop messages, blocks of any size (one frame, odd sizes, none at
// all) without a change in the sound, and a `run` that never allocates.
#include <cmath>

#include "tests/allocation_counter.h"
#include "tests/lv2/plugin_fixture.h"

namespace {

using audio::VaParameter;
using lv2test::PluginInstance;
using lv2test::world;

double pitchOf(const std::vector<float>& signal, std::size_t from, std::size_t count, double rate) {
    return probe::zeroCrossingHz(lv2test::segment(signal, from, count), rate);
}

double rmsOf(const std::vector<float>& signal, std::size_t from, std::size_t count) {
    return probe::rms(lv2test::segment(signal, from, count));
}

TEST(PluginPlay, NotesPlayAtTheirPitchAtEveryRateAHostRuns) {
    for (const double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        PluginInstance plugin(world(), rate);
        ASSERT_TRUE(plugin.valid());
        lv2test::setCleanSine(plugin);
        const auto frames = [rate](double seconds) { return std::size_t(seconds * rate); };
        plugin.noteOn(101, 69);
        plugin.midi(frames(0.5), {0xE3, 0x7F, 0x7F});  // bend up, on channel 4: +2 semitones
        plugin.midi(frames(1.0), {0xE0, 0x00, 0x40});  // centre
        plugin.noteOff(frames(1.0), 69);
        plugin.play(frames(1.2));

        for (std::size_t i = 0; i < 101; ++i)
            ASSERT_EQ(plugin.left[i], 0.0f) << i;
        EXPECT_GT(std::fabs(plugin.left[102]) + std::fabs(plugin.left[103]), 0.0f);
        EXPECT_GT(rmsOf(plugin.left, frames(0.1), frames(0.3)), 0.05);
        EXPECT_NEAR(pitchOf(plugin.left, frames(0.1), frames(0.3), rate), 440.0, 0.2);
        EXPECT_NEAR(pitchOf(plugin.right, frames(0.1), frames(0.3), rate), 440.0, 0.2);
        const double bent = 440.0 * std::pow(2.0, 8191.0 / 4096.0 / 12.0);  // just under +2
        EXPECT_NEAR(pitchOf(plugin.left, frames(0.6), frames(0.3), rate), bent, 0.25);
        EXPECT_LT(rmsOf(plugin.left, frames(1.05), frames(0.1)), 1e-4);  // released
    }
}

TEST(PluginPlay, PressureAndTheHostsStopMessagesReachTheVoices) {
    PluginInstance plugin(world(), 48000.0);
    lv2test::setCleanSine(plugin);
    plugin.setControl("amp_release", 1.0f);  // eight seconds: only a stop ends it early
    plugin.noteOn(0, 60);
    plugin.noteOn(0, 64);
    plugin.midi(9600, {0xB0, 123, 0});  // all notes off: the notes fade with their release
    plugin.noteOn(19200, 67);
    plugin.midi(28800, {0xB5, 120, 0});  // all sound off: silence at once
    plugin.play(38400);
    EXPECT_GT(rmsOf(plugin.left, 14400, 4800), 0.01);  // the release of the first two
    EXPECT_LT(rmsOf(plugin.left, 14400, 4800), rmsOf(plugin.left, 4800, 4800));
    EXPECT_GT(rmsOf(plugin.left, 24000, 4800), 0.01);
    EXPECT_EQ(probe::peak(lv2test::segment(plugin.left, 28801, 9599)), 0.0);

    // Channel pressure and key pressure both drive the one pressure input, which the voices hear
    // as a louder note.
    for (const std::vector<std::uint8_t>& pressure :
         std::vector<std::vector<std::uint8_t>>{{0xD0, 127}, {0xA2, 64, 127}}) {
        PluginInstance pressed(world(), 48000.0);
        lv2test::setCleanSine(pressed);
        pressed.noteOn(0, 69);
        pressed.midi(24000, pressure);
        pressed.play(48000);
        EXPECT_GT(rmsOf(pressed.left, 36000, 9600), 1.1 * rmsOf(pressed.left, 9600, 9600));
    }
}

// The sustain pedal on any channel holds released notes until it goes up; all notes off lets
// them go even with the pedal down.
TEST(PluginPlay, TheSustainPedalHoldsReleasedNotes) {
    PluginInstance plugin(world(), 48000.0);
    lv2test::setCleanSine(plugin);
    plugin.midi(0, {0xB3, 64, 127});  // pedal down, channel 4
    plugin.noteOn(0, 69);
    plugin.noteOff(4800, 69);
    plugin.midi(19200, {0xB0, 64, 0});  // pedal up
    plugin.noteOn(28800, 72);
    plugin.noteOff(33600, 72);
    plugin.midi(38400, {0xB0, 64, 100});
    plugin.noteOn(38400, 76);
    plugin.noteOff(43200, 76);
    plugin.midi(48000, {0xB0, 123, 0});  // all notes off, the pedal still down
    plugin.play(62400);
    EXPECT_GT(rmsOf(plugin.left, 9600, 9600), 0.05) << "released under the pedal";
    EXPECT_NEAR(pitchOf(plugin.left, 9600, 9600, 48000.0), 440.0, 0.3);
    EXPECT_LT(rmsOf(plugin.left, 24000, 4800), 1e-4) << "not let go with the pedal";
    EXPECT_GT(rmsOf(plugin.left, 43200, 4800), 0.05) << "the pedal down again";
    EXPECT_LT(rmsOf(plugin.left, 57600, 4800), 1e-4) << "all notes off kept a note";
}

// A performance that moves through everything `run` does between its events: the sequencer
// playing a pattern, notes, a controller, pitch bend and pressure at odd frames.
void scriptPerformance(PluginInstance& plugin) {
    auto synth = probe::makeSynth();
    lv2test::setCleanSine(*synth);
    synth->setSequenceTempo(137.0f);
    for (int step = 0; step < 16; step += 3)
        synth->setSequenceStepNote(step, 48 + step, 90);
    synth->setSequenceStepParameter(2, VaParameter::DelayMix, 0.4f);
    synth->setSequenceStepParameter(9, VaParameter::DelayMix, 0.1f);
    synth->setMotionPoint(VaParameter::PulseWidth, 40, 0.8f);
    ASSERT_EQ(plugin.restoreText(lv2test::patchText(*synth, "BLOCKS")), LV2_STATE_SUCCESS);
    plugin.setControl("sequencer_run", 1.0f);
    plugin.noteOn(1001, 69);
    plugin.midi(5003, {0xB0, 74, 40});
    plugin.midi(9007, {0xE0, 0x11, 0x50});
    plugin.midi(12011, {0xD0, 90});
    plugin.noteOff(20000, 69);
    plugin.noteOn(20001, 72);
}

TEST(PluginPlay, BlockSizesDoNotChangeTheSound) {
    constexpr std::size_t kFrames = 30000;
    PluginInstance reference(world(), 48000.0);
    scriptPerformance(reference);
    reference.play(kFrames, 256);
    ASSERT_GT(probe::rms(reference.left), 0.01);

    for (const std::uint32_t block : {1u, 7u, 64u, 333u, 4096u}) {
        SCOPED_TRACE(block);
        PluginInstance plugin(world(), 48000.0);
        scriptPerformance(plugin);
        plugin.run(0);
        std::uint64_t left = kFrames;
        while (left > 0) {
            const auto count = std::uint32_t(std::min<std::uint64_t>(left, block));
            plugin.run(count);
            plugin.run(0);  // a host may run nothing at all
            left -= count;
        }
        ASSERT_EQ(plugin.left.size(), kFrames);
        for (std::size_t i = 0; i < kFrames; ++i) {
            ASSERT_EQ(plugin.left[i], reference.left[i]) << "frame " << i;
            ASSERT_EQ(plugin.right[i], reference.right[i]) << "frame " << i;
        }
    }
}

// Some hosts hand over event buffers aligned to four bytes only; the plugin reads them as well.
TEST(PluginPlay, AnEventBufferAlignedToFourBytesPlaysTheSame) {
    PluginInstance aligned(world(), 48000.0);
    PluginInstance shifted(world(), 48000.0, 4);
    for (PluginInstance* plugin : {&aligned, &shifted}) {
        scriptPerformance(*plugin);
        plugin->position(20000, {.beatsPerMinute = 133.0,
                                 .speed = 1.0,
                                 .bar = 2,
                                 .barBeat = 1.5,
                                 .beatsPerBar = 4.0,
                                 .beatUnit = 4,
                                 .frame = 96000});
        plugin->play(60000, 480);
    }
    ASSERT_GT(probe::rms(aligned.left), 0.01);
    EXPECT_TRUE(aligned.left == shifted.left);
    EXPECT_TRUE(aligned.right == shifted.right);
}

// Every path of `run`: notes, controllers with their touches, bend, pressure, stop messages,
// transport positions starting, moving and stopping the sequencer, moved ports, a block of one
// frame and blocks of none.
TEST(PluginPlay, RunAllocatesNothing) {
    PluginInstance plugin(world(), 44100.0);
    scriptPerformance(plugin);
    // The counter sees the plugin's own allocations: a restore parses the text on the heap.
    const std::size_t before = probe::countedAllocations();
    probe::countAllocationsOnThisThread(true);
    const LV2_State_Status restored = plugin.restoreText(plugin.savedText());
    probe::countAllocationsOnThisThread(false);
    ASSERT_EQ(restored, LV2_STATE_SUCCESS);
    ASSERT_GT(probe::countedAllocations(), before);

    plugin.midi(300, {0xB0, 1, 10});
    plugin.midi(301, {0xB0, 11, 100});
    plugin.midi(400, {0xA0, 60, 30});
    plugin.midi(401, {0xF0, 0x7E, 0xF7});  // system exclusive: ignored
    plugin.midi(402, {0x90});              // cut short: ignored
    plugin.position(8000, {.beatsPerMinute = 128.0,
                           .speed = 1.0,
                           .bar = 3,
                           .barBeat = 2.5,
                           .beatsPerBar = 4.0,
                           .beatUnit = 4});
    plugin.position(20000, {.beatsPerMinute = 90.0, .speed = 1.0});
    plugin.position(30000, {.speed = 0.0});
    plugin.midi(30001, {0xB0, 123, 0});
    plugin.midi(30002, {0xB0, 120, 0});
    for (int i = 0; i < 60; ++i) {
        plugin.setControl("cutoff", 0.1f + 0.01f * float(i));
        plugin.setControl("lfo1_shape", float(i % 5) * 0.25f);
        plugin.run(i % 7 == 0 ? 0u : (i % 3 == 0 ? 1u : 731u));
    }
    plugin.play(4000, 1);
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

}  // namespace
