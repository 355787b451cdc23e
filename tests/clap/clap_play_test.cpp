// The CLAP plugin loaded by a host: its factory and ports, notes (CLAP's and MIDI's) at their pitch
// at every rate a host runs, and the same sound, sample for sample, as the LV2 plugin in the
// lilv host for the same performance and events, in blocks of any size, without allocating.
#include <cmath>
#include <cstring>
#include <set>

#include "tests/clap/clap_fixture.h"

namespace {

using claptest::Instance;
using claptest::library;
using claptest::pitchOf;
using claptest::rmsOf;

TEST(ClapPlugin, TheFactoryDescribesOneStereoInstrument) {
    const clap_plugin_factory_t* factory = library().factory();
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    // Only index 0 exists, so index 1 is the first past the end and must give null.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    const clap_plugin_descriptor_t* descriptor = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(descriptor->clap_version));
    EXPECT_STREQ(descriptor->id, "io.kelo.kelo-va");
    EXPECT_STREQ(descriptor->name, "Kelo VA");
    EXPECT_STRNE(descriptor->vendor, "");
    EXPECT_STREQ(descriptor->version, KELO_VERSION);
    std::set<std::string> features;
    for (const char* const* feature = descriptor->features; *feature != nullptr; ++feature)
        features.insert(*feature);
    // Compared as sets, so the order of the features does not matter, but one missing or one extra
    // fails.
    EXPECT_EQ(features, (std::set<std::string>{"instrument", "synthesizer", "stereo"}));

    // All four host callbacks are null, so the factory must turn down the unknown id without
    // calling into the host.
    clap_host_t host = {CLAP_VERSION_INIT, nullptr, "h",     "v",    "", "1",
                        nullptr,           nullptr, nullptr, nullptr};
    EXPECT_EQ(factory->create_plugin(factory, &host, "io.kelo.other"), nullptr);

    Instance plugin(48000.0);
    const auto* audio = plugin.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(audio, nullptr);
    // The flag asks for inputs when true and outputs when false: no audio comes in, and one stereo
    // port goes out. The note ports below are the other way round.
    EXPECT_EQ(audio->count(plugin.plugin(), true), 0u);
    ASSERT_EQ(audio->count(plugin.plugin(), false), 1u);
    clap_audio_port_info_t port;
    ASSERT_TRUE(audio->get(plugin.plugin(), 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_FALSE(audio->get(plugin.plugin(), 1, false, &port));

    const auto* notes = plugin.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(plugin.plugin(), false), 0u);
    ASSERT_EQ(notes->count(plugin.plugin(), true), 1u);
    clap_note_port_info_t input;
    ASSERT_TRUE(notes->get(plugin.plugin(), 0, true, &input));
    EXPECT_EQ(input.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ(plugin.extension<void>("clap.no-such-extension"), nullptr);
}

TEST(ClapPlugin, NotesPlayAtTheirPitchAtEveryRateAHostRuns) {
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        for (const bool asMidi : {false, true}) {
            SCOPED_TRACE(testing::Message() << rate << (asMidi ? " MIDI" : " CLAP"));
            Instance plugin(rate);
            claptest::setCleanSine(plugin);
            // Seconds to frames at the rate under test, so the windows below cover the same
            // stretch of time at each rate.
            const auto frames = [rate](double seconds) { return std::size_t(seconds * rate); };
            if (asMidi) {
                // The low four bits of the status are the channel: 0x93 and 0x83 are note on and
                // note off on the fourth channel, so notes must be heard on channels other than
                // the first.
                plugin.midi(101, 0x93, 69, 100);
                plugin.midi(frames(1.0), 0x83, 69, 0);
            } else {
                plugin.noteOn(101, 69);
                plugin.noteOff(frames(1.0), 69);
            }
            plugin.play(frames(1.2), 333);
            // Frame 101 lies inside the first block of 333, and everything before it must be
            // exactly zero: a note moved to the block's start would show here. Frame 101 itself
            // goes unchecked, but one of the two after it must sound.
            for (std::size_t i = 0; i < 101; ++i)
                ASSERT_EQ(plugin.left[i], 0.0f) << i;
            EXPECT_GT(std::fabs(plugin.left[102]) + std::fabs(plugin.left[103]), 0.0f);
            EXPECT_GT(rmsOf(plugin.left, frames(0.1), frames(0.3)), 0.05);
            EXPECT_NEAR(pitchOf(plugin.left, frames(0.1), frames(0.3), rate), 440.0, 0.2);
            EXPECT_NEAR(pitchOf(plugin.right, frames(0.1), frames(0.3), rate), 440.0, 0.2);
            // The note ends at 1.0 s and the measurement starts at 1.05 s, which leaves the
            // release 50 ms to die away.
            EXPECT_LT(rmsOf(plugin.left, frames(1.05), frames(0.1)), 1e-4);  // released
        }
    }
}

// A performance that moves through everything between events: the sequencer playing a pattern
// with locks and motion, notes, a controller, pitch bend and pressure at odd frames.
std::string scriptedPerformance() {
    // This synth only serves to write the state text. Both plugins load that same text, so they
    // start from one performance.
    auto synth = probe::makeSynth();
    lv2test::setCleanSine(*synth);
    synth->setSequenceTempo(137.0f);
    for (int step = 0; step < 16; step += 3)
        synth->setSequenceStepNote(step, 48 + step, 90);
    // Notes sit on steps 0, 3, 6, 9, 12 and 15. The locks are therefore tried both on a step
    // without a note (2) and on one with a note (9).
    synth->setSequenceStepParameter(2, audio::VaParameter::DelayMix, 0.4f);
    synth->setSequenceStepParameter(9, audio::VaParameter::DelayMix, 0.1f);
    synth->setMotionPoint(audio::VaParameter::PulseWidth, 40, 0.8f);
    return lv2test::patchText(*synth, "BLOCKS");
}

// A failed ASSERT leaves only this function, and the calling test carries on. It needs a void
// return, so the helper cannot hand back a result.
void scriptEvents(Instance& plugin) {
    ASSERT_TRUE(plugin.loadState(scriptedPerformance()));
    plugin.set(0, "Sequencer Run", 1.0);
    plugin.noteOn(1001, 69);
    plugin.midi(5003, 0xB0, 74, 40);
    // The low seven bits come first: 0x50 * 128 + 0x11 = 10257, a bend upwards from the centre at
    // 8192.
    plugin.midi(9007, 0xE0, 0x11, 0x50);
    // Channel pressure has a single data byte. The last 0 only fills the event's third byte, and
    // the LV2 side sends two bytes.
    plugin.midi(12011, 0xD0, 90, 0);
    plugin.noteOff(20000, 69);
    plugin.noteOn(20001, 72);
}

constexpr std::size_t kScriptFrames = 30000;
constexpr std::size_t kTurn = 15360;  // a knob turned here, on a block boundary of both hosts

TEST(ClapPlugin, PlaysSampleForSampleAsTheLv2Plugin) {
    lv2test::PluginInstance lv2(lv2test::world(), 48000.0);
    ASSERT_TRUE(lv2.valid());
    ASSERT_EQ(lv2.restoreText(scriptedPerformance()), LV2_STATE_SUCCESS);
    lv2.setControl("sequencer_run", 1.0f);
    // These events repeat scriptEvents frame by frame. A change to one list has to be made in the
    // other, or the comparison below fails.
    lv2.noteOn(1001, 69);
    lv2.midi(5003, {0xB0, 74, 40});
    lv2.midi(9007, {0xE0, 0x11, 0x50});
    lv2.midi(12011, {0xD0, 90});
    lv2.noteOff(20000, 69);
    lv2.noteOn(20001, 72);
    // An LV2 control port holds one value for a whole run, so the change can only take effect
    // where a block begins. Playing is split at kTurn, 60 blocks of 256, while the CLAP side sends
    // an event at that very frame.
    lv2.play(kTurn, 256);
    lv2.setControl("resonance", 0.7f);
    lv2.play(kScriptFrames - kTurn, 256);

    Instance clap(48000.0);
    scriptEvents(clap);
    clap.set(kTurn, "Filter Resonance", 0.7);
    clap.play(kScriptFrames, 256);

    // Two silent outputs would also be equal, so there must be sound before the samples are
    // compared.
    ASSERT_GT(probe::rms(lv2.left), 0.01);
    ASSERT_EQ(clap.left.size(), lv2.left.size());
    for (std::size_t i = 0; i < kScriptFrames; ++i) {
        ASSERT_EQ(clap.left[i], lv2.left[i]) << "frame " << i;
        ASSERT_EQ(clap.right[i], lv2.right[i]) << "frame " << i;
    }
}

TEST(ClapPlugin, BlockSizesDoNotChangeTheSoundAndProcessNeverAllocates) {
    Instance reference(48000.0);
    scriptEvents(reference);
    reference.play(kScriptFrames, 256);
    ASSERT_GT(probe::rms(reference.left), 0.01);
    EXPECT_EQ(reference.allocationsInProcess(), 0u);

    for (const std::uint32_t block : {1u, 7u, 64u, 333u, 4096u}) {
        SCOPED_TRACE(block);
        Instance plugin(48000.0);
        scriptEvents(plugin);
        // An empty block while the event at frame 0 is still waiting: it must neither lose that
        // event nor add any output.
        plugin.run(0);
        std::uint64_t left = kScriptFrames;
        while (left > 0) {
            // The last block is whatever remains: with blocks of 333, 90 of them make 29970 frames
            // and 30 are left.
            const auto count = std::uint32_t(std::min<std::uint64_t>(left, block));
            plugin.run(count);
            plugin.run(0);  // a host may process nothing at all
            left -= count;
        }
        ASSERT_EQ(plugin.left.size(), kScriptFrames);
        for (std::size_t i = 0; i < kScriptFrames; ++i) {
            ASSERT_EQ(plugin.left[i], reference.left[i]) << "frame " << i;
            ASSERT_EQ(plugin.right[i], reference.right[i]) << "frame " << i;
        }
        EXPECT_EQ(plugin.allocationsInProcess(), 0u);
    }
}

// Activated again at another rate, the instance keeps its performance and plays at pitch.
TEST(ClapPlugin, AnotherRateKeepsThePerformance) {
    Instance plugin(44100.0);
    claptest::setCleanSine(plugin);
    plugin.play(256);
    const std::string before = plugin.saveState();
    ASSERT_TRUE(plugin.activate(96000.0));
    EXPECT_EQ(plugin.saveState(), before);
    // Events are placed by frames counted from the first block, and the output keeps growing
    // across the new activation. The note therefore goes where the output so far ends.
    const std::size_t start = plugin.left.size();
    plugin.noteOn(start, 57);
    plugin.play(48000);
    // Key 57 is the A an octave below 440 Hz. A plugin still reckoning with 44100 would sound at
    // about 479 Hz here (220 * 96000 / 44100).
    EXPECT_NEAR(pitchOf(plugin.left, start + 9600, 28800, 96000.0), 220.0, 0.2);
    // A rate that is not a number and one far too low must both be refused.
    EXPECT_FALSE(plugin.activate(std::nan("")));
    EXPECT_FALSE(plugin.activate(1000.0));
}

}  // namespace
